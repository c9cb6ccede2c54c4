// The same as bench_grid with Qt's own SQL table model and view, for comparison: show
// the personnel table, press Ctrl+End, and the memory these add.
//   bench_grid_qsql DIR
#include "Measure.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlTableModel>
#include <QTableView>
#include <QTest>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QString::fromLocal8Bit(argv[1]) + QStringLiteral("/人员.db"));
    const long before = ResidentKib();
    QSqlTableModel model;
    QTableView view;
    Report("qsql_activation", OnceMs([&] {
               db.open();
               model.setTable(QStringLiteral("人员"));
               model.select();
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
