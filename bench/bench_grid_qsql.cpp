// The same as bench_grid with Qt's own SQL table model and view, for comparison: show
// the personnel table, press Ctrl+End, and the memory these add. On table files through
// the SQLite driver; on a directory that names a server, through the PostgreSQL driver.
//   bench_grid_qsql DIR
#include "Measure.h"
#include "QsqlDatabase.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlTableModel>
#include <QTableView>
#include <QTest>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QSqlDatabase db = QsqlDatabaseFor(QString::fromLocal8Bit(argv[1]));
    const long before = ResidentKib();
    QSqlTableModel model;
    QTableView view;
    Report("qsql_activation", OnceMs([&] {
               if (!db.open())
                   qFatal("bench_grid_qsql: %s", qPrintable(db.lastError().text()));
               model.setTable(QStringLiteral("人员"));
               if (!model.select())
                   qFatal("bench_grid_qsql: %s", qPrintable(model.lastError().text()));
               view.setModel(&model);
               view.resize(136, 237);
               view.show();
               QApplication::processEvents();
           }),
           "ms");
    view.setFocus();
    view.setCurrentIndex(model.index(0, 0));
    Report("qsql_ctrl_end", OnceMs([&] {
               // Ctrl+End only reaches the rows fetched so far: repeat until the last.
               while (model.canFetchMore()) {
                   QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
                   QApplication::processEvents();
               }
               QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
               QApplication::processEvents();
           }),
           "ms");
    Report("qsql_last_row", view.currentIndex().row() + 1, "row");
    Report("qsql_memory_growth", (ResidentKib() - before) / 1024.0, "MiB");
    return 0;
}
