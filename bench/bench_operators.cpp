// 工号管理 on a large personnel table: its opening, Ctrl+End in its grid (whose "状态"
// and "最近登录" are worked out from each painted row), and the memory these add.
//   bench_operators DIR   (the data set from bench_makedata, or bench_makeserver's on a
//                          server, read directly or as a desk through its functions)
#include "BenchServerData.h"
#include "BenchShell.h"
#include "DBGrid.h"
#include "DataDirectory.h"
#include "Measure.h"
#include "ModalForm.h"
#include "Operators.h"
#include "Schema.h"
#include "Table.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <sqlite3.h>

namespace {
// The account state's columns, where the data set's layout lacks them: the window would
// otherwise open with its notice, which is not what is measured.
void AddAccountState(const QString &dir) {
    const QByteArray path = (dir + PersonnelTable().FileName()).toUtf8();
    if (!QFile::exists(QString::fromUtf8(path)))
        return; // on a server: its tables are made with the account state
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        qFatal("bench_operators: cannot open %s", path.constData());
    const char *columns[] = {"\"须改口令\" BOOLEAN", "\"失败次数\" INTEGER",
                             "\"锁定至\" VARCHAR(24)", "\"最近登录\" VARCHAR(24)",
                             "\"最近工作站\" VARCHAR(64)"};
    for (const char *column : columns) {
        // A column that is there already is refused, and left as it is.
        const QByteArray sql = QByteArray("ALTER TABLE \"人员\" ADD COLUMN ") + column;
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}
} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const QString dir = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    AddAccountState(dir);
    SetDataDirectoryForTesting(dir);
    // A desk's directory serves no row before an operator has signed in.
    SignInWhereNeeded(dir);
    BenchShell shell;

    const long before = ResidentKib();
    Report("operators_activation", OnceMs([] {
               FormWhenNeeded(OperatorsForm)->Show();
               QApplication::processEvents();
           }),
           "ms");
    OperatorsForm->DBGrid1->setFocus();
    Report("operators_ctrl_end", OnceMs([] {
               QTest::keyClick(OperatorsForm->DBGrid1, Qt::Key_End, Qt::ControlModifier);
               QApplication::processEvents();
           }),
           "ms");
    Report("operators_last_row", OperatorsForm->Table1->RecNo() + 1, "row");
    Report("operators_memory_growth", (ResidentKib() - before) / 1024.0, "MiB");
    return 0;
}
