// 数据浏览 on a large journal, in process on the offscreen platform, signed in as an
// operator who may enter 系统维护: the window's opening from the menu (made the first
// time, then again), Ctrl+End to the oldest row, 查询 by operator, and the memory these
// add.
//   bench_journal DIR ROWS   (DIR new or empty: its tables and a journal of ROWS rows are
//                            made there; one an earlier run made is used as it is)
#include "BenchShell.h"
#include "DataDirectory.h"
#include "Journal.h"
#include "JournalBrowser.h"
#include "Measure.h"
#include "Schema.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <sqlite3.h>

namespace {
constexpr int kOperators = 1000;
const QString kOperator = QStringLiteral("bench");

class Database {
public:
    explicit Database(const QString &path) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK)
            qFatal("bench_journal: cannot open %s", qPrintable(path));
    }
    ~Database() { sqlite3_close(db_); }
    void Exec(const char *sql) {
        char *error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK)
            qFatal("bench_journal: %s: %s", sql, error);
    }
    sqlite3 *Handle() const { return db_; }

private:
    sqlite3 *db_ = nullptr;
};

// One identity with every right and one operator of it without a password, so that the
// sign-in costs no password check.
void MakeTables(const QString &dir) {
    for (const TableDef *def : {&PersonnelTable(), &IdentityTable(), &PermissionTable()})
        CreateTableFile(dir, *def);
    Database(dir + IdentityTable().FileName())
        .Exec("INSERT INTO 身份 (编号, 名称) VALUES ('A1', '系统管理员')");
    Database(dir + PermissionTable().FileName())
        .Exec("INSERT INTO 权限 VALUES ('A1', 1, 1, 1, 1, 1, 1)");
    Database(dir + PersonnelTable().FileName())
        .Exec("INSERT INTO 人员 (编号, 口令, 姓名, 密级编号, 密级名称) "
              "VALUES ('bench', NULL, '测试员', 'A1', '系统管理员')");
}

// `rows` rows, one second apart, of kOperators operators in turn, in one transaction.
void MakeJournal(const QString &dir, int rows) {
    CreateTableFile(dir, JournalTable());
    Database db(dir + JournalTable().FileName());
    db.Exec("BEGIN");
    sqlite3_stmt *insert = nullptr;
    if (sqlite3_prepare_v2(db.Handle(),
                           "INSERT INTO 日志 (时间, 工作站, 系统用户, 操作员, 事件, 对象, 内容) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?)",
                           -1, &insert, nullptr) != SQLITE_OK)
        qFatal("bench_journal: %s", sqlite3_errmsg(db.Handle()));
    const QStringList events = {JournalEvent::SignedIn, JournalEvent::SignInFailed,
                                JournalEvent::SignedOut, JournalEvent::PermissionsChanged,
                                JournalEvent::OperatorChanged};
    const QDateTime start(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < rows; ++i) {
        const QByteArray values[] = {
            start.addSecs(i).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toUtf8(),
            QByteArray("ws") + QByteArray::number(i % 20),
            QByteArray("user") + QByteArray::number(i % 20),
            QStringLiteral("op%1").arg(i % kOperators, 4, 10, QLatin1Char('0')).toUtf8(),
            events[i % events.size()].toUtf8(),
            QByteArray("A") + QByteArray::number(i % 50),
            QStringLiteral("人事档案：False→True；报表打印：True→True").toUtf8()};
        for (int c = 0; c < 7; ++c)
            sqlite3_bind_text(insert, c + 1, values[c].constData(), int(values[c].size()),
                              SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE)
            qFatal("bench_journal: %s", sqlite3_errmsg(db.Handle()));
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    db.Exec("COMMIT");
}

// The menu entry, as the operator chooses it, until the window has painted.
void OpenFromMenu() {
    Form2->N8->trigger();
    QApplication::processEvents();
}
} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    if (argc < 3)
        qFatal("usage: bench_journal DIR ROWS");
    const QString dir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/');
    const int rows = QByteArray(argv[2]).toInt();
    // A directory an earlier run made is measured as it is.
    if (!QFile::exists(dir + JournalTable().FileName())) {
        QDir().mkpath(dir);
        MakeTables(dir);
        MakeJournal(dir, rows);
    }
    SetDataDirectoryForTesting(dir);
    BenchShell shell;

    Form1->Edit1->setText(kOperator);
    QTest::keyClick(Form1->Edit1, Qt::Key_Return);
    QTest::keyClick(Form1->Edit2, Qt::Key_Return);
    QApplication::processEvents();
    if (!Form2->isVisible())
        qFatal("bench_journal: the sign-in did not reach the main window");

    const long before = ResidentKib();
    Report("journal_first_open", OnceMs(OpenFromMenu), "ms");
    if (!JournalForm || !JournalForm->isVisible())
        qFatal("bench_journal: 数据浏览 did not open");
    Report("journal_rows", JournalForm->Grid->model()->rowCount(), "row");
    Report("journal_open",
           MedianMs(
               9, [] { JournalForm->Close(); }, OpenFromMenu),
           "ms");

    QTableView *grid = JournalForm->Grid;
    grid->setFocus();
    Report("journal_ctrl_end", OnceMs([grid] {
               QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
               QApplication::processEvents();
           }),
           "ms");
    Report("journal_ctrl_end_row", grid->currentIndex().row() + 1, "row");

    int operatorNo = 0;
    Report("journal_filter_operator",
           MedianMs(
               9,
               [&] {
                   JournalForm->OperatorEdit->setText(QStringLiteral("OP%1").arg(
                       ++operatorNo * 37 % kOperators, 4, 10, QLatin1Char('0')));
               },
               [] {
                   JournalForm->QueryButton->click();
                   QApplication::processEvents();
               }),
           "ms");
    Report("journal_filter_rows", JournalForm->Grid->model()->rowCount(), "row");
    Report("journal_memory_growth", (ResidentKib() - before) / 1024.0, "MiB");
    return 0;
}
