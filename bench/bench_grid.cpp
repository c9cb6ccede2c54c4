// The permission-management window on a large personnel table: its activation, Ctrl+End
// in the operators grid, and the memory these add.
//   bench_grid DIR        (the data set from bench_makedata)
#include "BenchServerData.h"
#include "BenchShell.h"
#include "DBGrid.h"
#include "DataDirectory.h"
#include "Measure.h"
#include "unit3.h"

#include <QApplication>
#include <QTest>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const QString dir = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    SetDataDirectoryForTesting(dir);
    // A desk's directory serves no row before an operator has signed in.
    SignInWhereNeeded(dir);
    BenchShell shell;

    const long before = ResidentKib();
    Report("form3_activation", OnceMs([] {
               Form3->Show();
               QApplication::processEvents();
           }),
           "ms");
    Form3->DBGrid1->setFocus();
    Report("grid_ctrl_end", OnceMs([] {
               QTest::keyClick(Form3->DBGrid1, Qt::Key_End, Qt::ControlModifier);
               QApplication::processEvents();
           }),
           "ms");
    Report("grid_last_row", Form3->Table3->RecNo() + 1, "row");
    Report("grid_memory_growth", (ResidentKib() - before) / 1024.0, "MiB");
    return 0;
}
