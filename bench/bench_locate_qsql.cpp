// Locate by "编号" done with Qt's own SQL module, for comparison with the table objects'
// Locate: one prepared, bound QSqlQuery that finds the operator through the same index
// (NOCASE on the files, lower(… COLLATE "C") on a server) and reads its row. The job
// number is folded to lower case here, as the table objects fold it before asking.
//   bench_locate_qsql DIR ROWS   (prefix of the result: qsql_locate_ROWS)
#include "Measure.h"
#include "QsqlDatabase.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: bench_locate_qsql DIR ROWS\n", stderr);
        return 2;
    }
    const QString directory = QString::fromLocal8Bit(argv[1]);
    const int rows = QByteArray(argv[2]).toInt();
    QSqlDatabase db = QsqlDatabaseFor(directory);
    if (!db.open())
        qFatal("bench_locate_qsql: %s", qPrintable(db.lastError().text()));
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const bool prepared = query.prepare(
        NamesServer(directory) ? QStringLiteral("SELECT * FROM \"人员\" "
                                                "WHERE lower(\"编号\"::text COLLATE \"C\") = ?")
                               : QStringLiteral("SELECT * FROM \"人员\" WHERE \"编号\" = ? COLLATE "
                                                "NOCASE"));
    if (!prepared)
        qFatal("bench_locate_qsql: %s", qPrintable(query.lastError().text()));
    int i = 0, found = 0;
    const double ms = MedianMs(
        2001, [] {},
        [&] {
            query.addBindValue(
                QStringLiteral("e%1").arg((i++ * 7919) % rows, 7, 10, QLatin1Char('0')));
            if (!query.exec())
                qFatal("bench_locate_qsql: %s", qPrintable(query.lastError().text()));
            if (query.next()) {
                ++found;
                for (int column = 0; column < query.record().count(); ++column)
                    query.value(column);
            }
            query.finish();
        });
    if (found != 2001)
        qFatal("bench_locate_qsql: %d of 2001 operators found", found);
    Report(QByteArray("qsql_locate_" + QByteArray::number(rows)).constData(), ms, "ms");
    return 0;
}
