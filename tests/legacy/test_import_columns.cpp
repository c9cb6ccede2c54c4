// A column the old personnel table has beyond the default layout: kept under its name
// with a matching SQLite type, and its value stored in the storage class that keeps it
// exactly.

#include "AdminRun.h"
#include "OldTables.h"

#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>
extern "C" {
#include <paradox.h>
}

Q_DECLARE_METATYPE(PxCell)

namespace {

// "storage class|SQL literal" of the column in the first row, as SQLite holds it.
QString Stored(const QString &database, const QString &column) {
    sqlite3 *db = nullptr;
    QString result = QStringLiteral("<cannot open>");
    if (sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr) == SQLITE_OK) {
        const QByteArray sql = "SELECT typeof(\"" + column.toUtf8() + "\"), quote(\"" +
                               column.toUtf8() + "\") FROM \"人员\" WHERE rowid = 1";
        sqlite3_stmt *query = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &query, nullptr) == SQLITE_OK &&
            sqlite3_step(query) == SQLITE_ROW)
            result =
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(query, 0))) +
                '|' +
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(query, 1)));
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return result;
}

} // namespace

class TestImportColumns : public QObject {
    Q_OBJECT

private slots:
    void keptColumn_data();
    void keptColumn();
};

void TestImportColumns::keptColumn_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("length");
    QTest::addColumn<PxCell>("cell");
    QTest::addColumn<QString>("kept"); // as the summary names it
    QTest::addColumn<QString>("stored");
    QTest::newRow("alpha") << pxfAlpha << 8 << PxCell(PxRaw{Gbk(QStringLiteral("人事科"))})
                           << " VARCHAR(8)" << QStringLiteral("text|'人事科'");
    QTest::newRow("logical") << pxfLogical << 1 << PxCell(PxLogical{false}) << " BOOLEAN"
                             << "integer|0";
    QTest::newRow("logical no value") << pxfLogical << 1 << PxCell(PxNull{}) << " BOOLEAN"
                                      << "null|NULL";
    QTest::newRow("short") << pxfShort << 2 << PxCell(PxInt{-2}) << " INTEGER"
                           << "integer|-2";
    QTest::newRow("long") << pxfLong << 4 << PxCell(PxInt{2147483647}) << " INTEGER"
                          << "integer|2147483647";
    QTest::newRow("autoincrement") << pxfAutoInc << 4 << PxCell(PxInt{7}) << " INTEGER"
                                   << "integer|7";
    QTest::newRow("number") << pxfNumber << 8 << PxCell(PxReal{-0.5}) << " REAL"
                            << "real|-0.5";
    QTest::newRow("money") << pxfCurrency << 8 << PxCell(PxReal{12.25}) << " REAL"
                           << "real|12.25";
    QTest::newRow("BCD a double holds") << pxfBCD << 2 << PxCell(PxBcd{"-12.34"})
                                        << QStringLiteral("（无声明类型）") << "real|-12.34";
    QTest::newRow("BCD beyond a double")
        << pxfBCD << 2 << PxCell(PxBcd{"12345678901234567890.12"})
        << QStringLiteral("（无声明类型）") << "text|'12345678901234567890.12'";
    QTest::newRow("date") << pxfDate << 4 << PxCell(PxDate{1999, 12, 31}) << " DATE"
                          << "text|'1999-12-31'";
    QTest::newRow("time") << pxfTime << 4 << PxCell(PxTime{8, 30, 0}) << " TIME"
                          << "text|'08:30:00'";
    QTest::newRow("timestamp") << pxfTimestamp << 8 << PxCell(PxStamp{2000, 2, 29, 23, 59, 58})
                               << " TIMESTAMP"
                               << "text|'2000-02-29 23:59:58'";
    QTest::newRow("bytes") << pxfBytes << 3 << PxCell(PxRaw{QByteArray("\x01\x00\xff", 3)})
                           << " BLOB"
                           << "blob|X'0100FF'";
    QTest::newRow("memo") << pxfMemoBLOb << 11
                          << PxCell(PxBlob{Gbk(QStringLiteral("备注：调入人事科"))}) << " TEXT"
                          << QStringLiteral("text|'备注：调入人事科'");
    QTest::newRow("BLOB") << pxfBLOb << 10 << PxCell(PxBlob{QByteArray("\x00\x01\x02", 3)})
                          << " BLOB"
                          << "blob|X'000102'";
}

void TestImportColumns::keptColumn() {
    QFETCH(int, type);
    QFETCH(int, length);
    QFETCH(PxCell, cell);
    QFETCH(QString, kept);
    QFETCH(QString, stored);
    QTemporaryDir old, data;
    QVERIFY(WriteOldTables(old.path(), {}));
    const auto alpha = [](const char *name, int width) {
        return PxColumn{Gbk(QString::fromUtf8(name)), pxfAlpha, width};
    };
    const PxColumn extra{Gbk(QStringLiteral("附加")), type, length};
    QVERIFY(WriteOldPersonnel(old.path(),
                              {alpha("编号", 10), alpha("口令", 20), alpha("姓名", 20),
                               alpha("密级编号", 10), alpha("密级名称", 20), extra},
                              {{PxRaw{"A01"}, PxRaw{}, PxRaw{"n"}, PxRaw{"A1"}, PxRaw{"x"}, cell}},
                              type == pxfMemoBLOb || type == pxfBLOb));
    const AdminRun run = RunAdmin({"import-legacy", old.path(), "--dir", data.path()});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains(QStringLiteral("另外保留的列：附加") + kept), qPrintable(run.out));
    QCOMPARE(Stored(data.filePath(QStringLiteral("人员.db")), QStringLiteral("附加")), stored);
}

QTEST_GUILESS_MAIN(TestImportColumns)
#include "test_import_columns.moc"
