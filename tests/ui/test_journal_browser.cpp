// 数据浏览 in the program's shell, on a journal the real code made in the test's data
// directory: opening only with 系统维护 and closing at the sign-out, the rows newest first,
// each filter, 导出's CSV text, and a data directory without a journal.
#include "ShellFixture.h"

#include "CsvText.h"
#include "Journal.h"
#include "JournalBrowser.h"
#include "JournalModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <ctime>

namespace {
const QString kAdminPassword = QStringLiteral("pw-admin-7");

// A journal row as kept: 时间 (UTC), 工作站, 系统用户, 操作员, 事件, 对象, 内容.
using Kept = QStringList;

// Five rows over four local days (UTC+8): two of them on either side of local midnight
// between 12-16 and 12-17, one operator written in two letter cases.
const QVector<Kept> &DayRows() {
    static const QVector<Kept> rows = {
        {"2026-12-15T02:00:00.000Z", "ws1", "wang", "admin", "登录成功", "admin", ""},
        {"2026-12-16T15:59:59.999Z", "ws2", "li", "hr01", "登录失败", "HR01", "失败次数：1"},
        {"2026-12-16T16:00:00.000Z", "ws1", "wang", "Admin", "修改权限", "A1",
         "人事档案：False→True"},
        {"2026-12-17T03:00:00.000Z", "srv", "root", "renshi-admin", "新增工号", "hr02",
         "姓名：赵六；身份：B1 操作员"},
        {"2026-12-18T01:00:00.000Z", "ws1", "wang", "admin", "退出登录", "admin", ""},
    };
    return rows;
}

// The local times the grid shows for DayRows(), by their place there.
const QStringList kShownTimes = {"2026-12-15 10:00:00", "2026-12-16 23:59:59",
                                 "2026-12-17 00:00:00", "2026-12-17 11:00:00",
                                 "2026-12-18 09:00:00"};

QStringList ShownTimes(std::initializer_list<int> places) {
    QStringList times;
    for (int place : places)
        times << kShownTimes[place];
    return times;
}

// One column of the grid, top to bottom.
QStringList GridColumn(int column) {
    QStringList cells;
    QAbstractItemModel *model = JournalForm->Grid->model();
    for (int r = 0; r < model->rowCount(); ++r)
        cells << model->index(r, column).data().toString();
    return cells;
}

// The control Tab goes to from `from`: the boxes' own inner editors count as the box.
QWidget *NextTabStop(QWidget *from) {
    QWidget *next = from->nextInFocusChain();
    while (next != from && (!(next->focusPolicy() & Qt::TabFocus) || from->isAncestorOf(next)))
        next = next->nextInFocusChain();
    while (next->parentWidget() && next->parentWidget()->focusProxy() == next)
        next = next->parentWidget();
    return next;
}
} // namespace

class JournalBrowserTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Shell> shell;
    QTemporaryDir exports;

    TempDataDir &Data() { return *shell->data; }

    void SetMaintenance(const QVariant &flag) {
        Data().Exec("权限.db", "UPDATE 权限 SET 系统维护 = ? WHERE 权限编号 = 'A1'", {flag});
    }

    // The journal, made as `renshi-admin init` makes it, after the sign-in so that it holds
    // just the rows given.
    void MakeJournal(const QVector<Kept> &rows) {
        CreateTableFile(Data().Path(), JournalTable());
        AddRows(rows);
    }
    void AddRows(const QVector<Kept> &rows) {
        for (const Kept &row : rows)
            Data().InsertRow(JournalTable(), QVariantList(row.begin(), row.end()));
    }
    // `count` rows in one statement: 对象 "n<i>", the i-th minute from 2026-12-01 00:00 UTC.
    void AddNumberedRows(int count) {
        Data().Exec(JournalTable().FileName(),
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                    "INSERT INTO 日志 (时间, 工作站, 系统用户, 操作员, 事件, 对象, 内容) "
                    "SELECT strftime('%Y-%m-%dT%H:%M:%fZ', '2026-12-01', i || ' minutes'), "
                    "'ws1', 'wang', 'admin', '登录成功', 'n' || i, '' FROM n",
                    {count});
    }

    void SignIn() {
        Shell::SignIn("admin", kAdminPassword);
        QVERIFY2(Form2->isVisible(), qPrintable(shell->boxes.Texts().join(" / ")));
    }
    // Signed in, the journal made with `rows`, 数据浏览 opened from the menu.
    void Open(const QVector<Kept> &rows = DayRows()) {
        SignIn();
        MakeJournal(rows);
        Form2->N8->trigger();
        QVERIFY2(JournalForm && JournalForm->isVisible(),
                 qPrintable(shell->boxes.Texts().join(" / ")));
    }

    void Query() { JournalForm->QueryButton->click(); }

private slots:
    void initTestCase() {
        qputenv("TZ", "CST-8"); // UTC+8: local days differ from UTC days
        tzset();
        QVERIFY(exports.isValid());
        shell = std::make_unique<Shell>();
    }
    void cleanupTestCase() { shell.reset(); }
    void init() {
        if (JournalForm)
            JournalForm->Close();
        shell->Reset();
        Data().AddIdentity("A1", "系统管理员");
        Data().AddIdentity("B1", "操作员");
        Data().AddPermission("A1", {"True", "True", "True", "True", "True", "True"});
        Data().AddPermission("B1", {"True", "True", "True", "False", "True", "True"});
        Data().AddOperator("admin", kAdminPassword, "李明", "A1", "系统管理员");
        Data().AddOperator("clerk", "pw-clerk-7", "王芳", "B1", "操作员");
        TJournalForm::ChooseFile = nullptr;
    }

    // Made when the entry is first used, once; a second use raises the open window and
    // keeps its filter and rows.
    void madeWhenFirstNeededAndOnce() {
        QVERIFY(!JournalForm);
        Open();
        TJournalForm *window = JournalForm;
        QVERIFY(Application->Forms().contains(window));
        QCOMPARE(Application->ActiveForm(), window);
        Shell::Enter(window->OperatorEdit, "hr01");
        QCOMPARE(window->Grid->model()->rowCount(), 1);
        Form2->Show();
        Form2->N8->trigger();
        QCOMPARE(JournalForm.data(), window);
        QCOMPARE(Application->ActiveForm(), window);
        QCOMPARE(window->OperatorEdit->text(), "hr01");
        QCOMPARE(window->Grid->model()->rowCount(), 1);
        // Closed and opened again: the filter cleared, every row.
        window->CloseButton->click();
        QVERIFY(!window->isVisible());
        Form2->N8->trigger();
        QCOMPARE(JournalForm.data(), window);
        QCOMPARE(window->OperatorEdit->text(), "");
        QCOMPARE(window->Grid->model()->rowCount(), DayRows().size());
    }

    void opensOnlyWithSystemMaintenance_data() { AddMaintenanceAtClickCases(); }
    void opensOnlyWithSystemMaintenance() {
        QFETCH(QString, flag);
        QFETCH(bool, opens);
        SignIn();
        MakeJournal(DayRows());
        QVERIFY(Form2->N8->isEnabled()); // the menu still shows what the sign-in read
        SetMaintenanceAtClick(Data(), flag);
        // Reached directly: a hidden main window's entries are disabled besides.
        Application->Guard([] { Form2->N8Click(Form2->N8); });
        QCOMPARE(JournalForm && JournalForm->isVisible(), opens);
        QCOMPARE(shell->boxes.Count(), 0);
    }

    // An operator whose identity may not enter 系统维护 never reaches the entry.
    void hiddenForAnOperatorWithoutTheRight() {
        Shell::SignIn("clerk", "pw-clerk-7");
        QVERIFY(Form2->isVisible());
        MakeJournal(DayRows());
        QVERIFY(!Form2->N8->isEnabled());
        Form2->N8->trigger();
        QVERIFY(!JournalForm || !JournalForm->isVisible());
    }

    void signingOutClosesIt() {
        Open();
        Form2->Close(); // the sign-out
        QVERIFY(Form1->isVisible());
        QVERIFY(!JournalForm->isVisible());
        QVERIFY(!JournalForm->Model->HasReader());
        QCOMPARE(JournalForm->Grid->model()->rowCount(), 0);
    }

    // 系统维护 taken away while the window is open: 查询 and 导出 say so and close it.
    void rightLostMeanwhile_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("查询") << "QueryButton";
        QTest::newRow("导出") << "ExportButton";
    }
    void rightLostMeanwhile() {
        QFETCH(QString, button);
        Open();
        bool asked = false;
        TJournalForm::ChooseFile = [&](QWidget *, const QString &) {
            asked = true;
            return exports.filePath("lost.csv");
        };
        SetMaintenance(false);
        JournalForm->findChild<QPushButton *>(button)->click();
        QCOMPARE(shell->boxes.Texts(), QStringList{TJournalForm::RightLost});
        QVERIFY(!JournalForm->isVisible());
        QVERIFY(!asked);
        QVERIFY(!QFile::exists(exports.filePath("lost.csv")));
    }

    // The design: caption, colours and fonts of the permission window, every control
    // named, the grid read-only with the journal's titles, the event box's entries.
    void design() {
        Open();
        TJournalForm *w = JournalForm;
        QCOMPARE(w->windowTitle(), QStringLiteral("数据浏览"));
        QCOMPARE(w->Label1->text(), QStringLiteral("数据浏览"));
        QCOMPARE(w->Client()->palette().color(QPalette::Window),
                 Form3->Client()->palette().color(QPalette::Window));
        QCOMPARE(w->Label1->font().family(), Form3->Label1->font().family());
        QCOMPARE(w->Label1->font().pixelSize(), Form3->Label1->font().pixelSize());
        for (QWidget *control : w->Client()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            QVERIFY2(!control->objectName().isEmpty(),
                     qPrintable(control->metaObject()->className()));
        QCOMPARE(w->OperatorLabel->text(), "操作员");
        QCOMPARE(w->EventLabel->text(), "事件");
        QCOMPARE(w->SinceLabel->text(), "从");
        QCOMPARE(w->UntilLabel->text(), "到");
        QCOMPARE(w->SinceOpen->text(), "不限");
        QCOMPARE(w->UntilOpen->text(), "不限");
        QCOMPARE(w->QueryButton->text(), "查询");
        QCOMPARE(w->ExportButton->text(), "导出");
        QCOMPARE(w->CloseButton->text(), "关闭");
        QStringList events;
        for (int i = 0; i < w->EventCombo->count(); ++i)
            events << w->EventCombo->itemText(i);
        QCOMPARE(events.value(0), "（全部）");
        QCOMPARE(events.size(), 22);
        for (const QString &event : {JournalEvent::SignedIn, JournalEvent::PermissionsChanged,
                                     JournalEvent::Pruned, JournalEvent::Locked})
            QVERIFY2(events.contains(event), qPrintable(event));
        QCOMPARE(events.removeDuplicates(), 0);

        QStringList titles;
        for (int c = 0; c < w->Grid->model()->columnCount(); ++c)
            titles << w->Grid->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles,
                 QStringList({"时间", "工作站", "系统用户", "操作员", "事件", "对象", "内容"}));
        QCOMPARE(w->Grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        w->Grid->setFocus();
        QTest::keyClick(w->Grid, Qt::Key_F2);
        QTest::keyClicks(w->Grid, "x");
        QVERIFY(!w->Grid->indexWidget(w->Grid->currentIndex()));
        // The day boxes say nothing while "不限" is ticked.
        QVERIFY(!w->SinceEdit->isEnabled());
        w->SinceOpen->setChecked(false);
        QVERIFY(w->SinceEdit->isEnabled());

        const QList<QWidget *> order = {w->OperatorEdit, w->EventCombo,  w->SinceEdit,
                                        w->SinceOpen,    w->UntilEdit,   w->UntilOpen,
                                        w->QueryButton,  w->Grid,        w->ExportButton,
                                        w->CloseButton,  w->OperatorEdit};
        for (int i = 0; i + 1 < order.size(); ++i)
            QCOMPARE(NextTabStop(order[i]), order[i + 1]);
    }

    // Newest first, every column as kept but 时间 in local time; the count shown; the
    // current row on the newest, the focus in the grid.
    void newestFirst() {
        Open();
        QCOMPARE(GridColumn(0), ShownTimes({4, 3, 2, 1, 0}));
        QCOMPARE(GridColumn(3), QStringList({"admin", "renshi-admin", "Admin", "hr01", "admin"}));
        QCOMPARE(GridColumn(6).value(1), "姓名：赵六；身份：B1 操作员");
        QCOMPARE(GridColumn(1).value(3), "ws2");
        QCOMPARE(GridColumn(2).value(3), "li");
        QCOMPARE(GridColumn(4).value(3), "登录失败");
        QCOMPARE(GridColumn(5).value(3), "HR01");
        QCOMPARE(JournalForm->CountLabel->text(), "共 5 条");
        QCOMPARE(JournalForm->Grid->currentIndex().row(), 0);
        QCOMPARE(JournalForm->Grid->model()->headerData(0, Qt::Vertical).toString(), "▶");
        QCOMPARE(JournalForm->focusWidget(), JournalForm->Grid);
    }

    // A journal larger than the blocks the grid reads: Ctrl+End goes to the oldest row,
    // Ctrl+Home back to the newest.
    void ctrlEndReachesTheOldest() {
        SignIn();
        MakeJournal({});
        AddNumberedRows(5000);
        Form2->N8->trigger();
        QVERIFY(JournalForm->isVisible());
        QTableView *grid = JournalForm->Grid;
        QCOMPARE(grid->model()->rowCount(), 5000);
        QCOMPARE(JournalForm->CountLabel->text(), "共 5000 条");
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(grid->currentIndex().row(), 4999);
        QCOMPARE(grid->model()->index(4999, 5).data().toString(), "n1");
        QCOMPARE(grid->model()->index(4999 - TJournalModel::kBlockRows, 5).data().toString(),
                 QString("n%1").arg(1 + TJournalModel::kBlockRows));
        QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(grid->currentIndex().row(), 0);
        QCOMPARE(grid->model()->index(0, 5).data().toString(), "n5000");
        QCOMPARE(shell->boxes.Count(), 0);
    }

    // Each filter on its own and together. The operator's whole job number, letter case
    // ignored, the box's spaces dropped; whole local days, "到" included.
    void filters_data() {
        QTest::addColumn<QString>("operatorNo");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("since"); // local day; empty: 不限
        QTest::addColumn<QString>("until");
        QTest::addColumn<QStringList>("times");
        QTest::newRow("operator, any letter case") << "ADMIN"
                                                   << ""
                                                   << ""
                                                   << "" << ShownTimes({4, 2, 0});
        QTest::newRow("operator as stored") << "admin"
                                            << ""
                                            << ""
                                            << "" << ShownTimes({4, 2, 0});
        QTest::newRow("operator with spaces around") << "  hr01 "
                                                     << ""
                                                     << ""
                                                     << "" << ShownTimes({1});
        QTest::newRow("operator: the whole text only") << "adm"
                                                       << ""
                                                       << ""
                                                       << "" << QStringList();
        QTest::newRow("operator: quotes are text") << "x' OR '1'='1"
                                                   << ""
                                                   << ""
                                                   << "" << QStringList();
        QTest::newRow("event") << ""
                               << "修改权限"
                               << ""
                               << "" << ShownTimes({2});
        QTest::newRow("event kept by no row") << ""
                                              << "数据备份"
                                              << ""
                                              << "" << QStringList();
        QTest::newRow("from a day: its local midnight on") << ""
                                                           << ""
                                                           << "2026-12-17"
                                                           << "" << ShownTimes({4, 3, 2});
        QTest::newRow("to a day: the whole day") << ""
                                                 << ""
                                                 << ""
                                                 << "2026-12-16" << ShownTimes({1, 0});
        QTest::newRow("one day") << ""
                                 << ""
                                 << "2026-12-17"
                                 << "2026-12-17" << ShownTimes({3, 2});
        QTest::newRow("a day without rows") << ""
                                            << ""
                                            << "2026-12-19"
                                            << "2026-12-19" << QStringList();
        QTest::newRow("operator and days") << "Admin"
                                           << ""
                                           << "2026-12-17"
                                           << "" << ShownTimes({4, 2});
        QTest::newRow("operator, event and days") << "admin"
                                                  << "退出登录"
                                                  << "2026-12-15"
                                                  << "2026-12-18" << ShownTimes({4});
    }
    void filters() {
        QFETCH(QString, operatorNo);
        QFETCH(QString, event);
        QFETCH(QString, since);
        QFETCH(QString, until);
        QFETCH(QStringList, times);
        Open();
        TJournalForm *w = JournalForm;
        w->OperatorEdit->setText(operatorNo);
        w->EventCombo->setCurrentIndex(event.isEmpty() ? 0 : w->EventCombo->findText(event));
        QVERIFY(w->EventCombo->currentIndex() >= 0);
        w->SinceOpen->setChecked(since.isEmpty());
        if (!since.isEmpty())
            w->SinceEdit->setDate(QDate::fromString(since, Qt::ISODate));
        w->UntilOpen->setChecked(until.isEmpty());
        if (!until.isEmpty())
            w->UntilEdit->setDate(QDate::fromString(until, Qt::ISODate));
        Query();
        QCOMPARE(GridColumn(0), times);
        QCOMPARE(w->CountLabel->text(), QString("共 %1 条").arg(times.size()));
        QCOMPARE(shell->boxes.Count(), 0);
        // Back to everything.
        w->OperatorEdit->clear();
        w->EventCombo->setCurrentIndex(0);
        w->SinceOpen->setChecked(true);
        w->UntilOpen->setChecked(true);
        Query();
        QCOMPARE(GridColumn(0), ShownTimes({4, 3, 2, 1, 0}));
    }

    // Enter in the operator's box queries as 查询 does.
    void enterInTheOperatorBoxQueries() {
        Open();
        Shell::Enter(JournalForm->OperatorEdit, "hr01");
        QCOMPARE(GridColumn(0), ShownTimes({1}));
    }

    // "从" after "到" is said, and the grid keeps what it showed.
    void daysReversed() {
        Open();
        JournalForm->SinceOpen->setChecked(false);
        JournalForm->SinceEdit->setDate(QDate(2026, 12, 18));
        JournalForm->UntilOpen->setChecked(false);
        JournalForm->UntilEdit->setDate(QDate(2026, 12, 17));
        Query();
        QCOMPARE(shell->boxes.Texts(), QStringList{TJournalForm::DaysReversed});
        QCOMPARE(GridColumn(0).size(), DayRows().size());
    }

    // 查询 reads the journal anew: rows recorded since show, newest on top.
    void queryReadsAnew() {
        Open();
        RecordAt(Data().Path(), {"admin", JournalEvent::PasswordChanged, "admin", {}});
        QCOMPARE(GridColumn(0).size(), 5);
        Query();
        QCOMPARE(GridColumn(0).size(), 6);
        QCOMPARE(GridColumn(4).value(0), JournalEvent::PasswordChanged);
    }

    // 导出 writes every row the grid's filter lets through, oldest first, as RFC 4180
    // CSV in UTF-8 with a byte-order mark and a header row; the values a spreadsheet would
    // take for formulas are marked as text; commas, quotes and line breaks are quoted.
    void exportWritesTheCsvText() {
        const QVector<Kept> odd = {
            {"2026-12-17T01:00:00.000Z", "ws,1", "wang", "admin", "修改工号", "hr01",
             "姓名：王芳→王 \"小\" 芳；身份：B1→A1"},
            {"2026-12-17T02:00:00.000Z", "ws1", "=cmd|' /C calc'!A0", "+admin", "新增身份", "-1",
             "@SUM(1,2)"},
            {"2026-12-17T03:00:00.000Z", "ws1", "\tuser", "admin", "登录失败", "a\nb",
             "失败次数：\r\n2"},
        };
        Open(odd);
        QString suggested;
        const QString path = exports.filePath("日志.csv");
        TJournalForm::ChooseFile = [&](QWidget *, const QString &offered) {
            suggested = offered;
            return path;
        };
        JournalForm->ExportButton->click();
        QVERIFY(suggested.endsWith(".csv"));
        QCOMPARE(
            shell->boxes.Texts(),
            QStringList{QString("已导出 3 条记录到 '%1'。").arg(QDir::toNativeSeparators(path))});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray expected =
            "\xEF\xBB\xBF"
            "时间,工作站,系统用户,操作员,事件,对象,内容\r\n"
            "2026-12-17 09:00:00,\"ws,1\",wang,admin,修改工号,hr01,"
            "\"姓名：王芳→王 \"\"小\"\" 芳；身份：B1→A1\"\r\n"
            "2026-12-17 10:00:00,ws1,'=cmd|' /C calc'!A0,'+admin,新增身份,'-1,"
            "\"'@SUM(1,2)\"\r\n"
            "2026-12-17 11:00:00,ws1,'\tuser,admin,登录失败,\"a\nb\",\"失败次数：\r\n2\"\r\n";
        QCOMPARE(QString::fromUtf8(file.readAll()), QString::fromUtf8(expected));
        QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
    }

    // All the rows the filter lets through, not those the grid has read; the filter is
    // the one the grid shows, not what the boxes hold since.
    void exportWritesEveryFilteredRow() {
        SignIn();
        MakeJournal({});
        AddNumberedRows(3000); // every one of admin, 2026-12-03 and before
        AddRows(DayRows());
        Form2->N8->trigger();
        Shell::Enter(JournalForm->OperatorEdit, "ADMIN");
        JournalForm->OperatorEdit->setText("hr01"); // typed, not queried
        const QString path = exports.filePath("admin.csv");
        TJournalForm::ChooseFile = [&](QWidget *, const QString &) { return path; };
        JournalForm->ExportButton->click();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.size(), 1 + 3003 + 1); // header, rows, the empty rest after the last
        QVERIFY(lines[1].contains(",n1,"));
        QVERIFY(lines[3000].contains(",n3000,"));
        QVERIFY(lines[3001].startsWith("2026-12-15 10:00:00,"));
        QVERIFY(lines[3003].startsWith("2026-12-18 09:00:00,"));
        QCOMPARE(shell->boxes.Last().text,
                 QString("已导出 3003 条记录到 '%1'。").arg(QDir::toNativeSeparators(path)));
    }

    // Cancelled: nothing written, nothing said. A file that cannot be written is said so
    // and nothing is left of it; the file there before stays as it was.
    void exportCancelledOrRefused() {
        Open();
        TJournalForm::ChooseFile = [](QWidget *, const QString &) { return QString(); };
        JournalForm->ExportButton->click();
        QCOMPARE(shell->boxes.Count(), 0);

        const QString missing = exports.filePath("no-such-folder/日志.csv");
        TJournalForm::ChooseFile = [&](QWidget *, const QString &) { return missing; };
        JournalForm->ExportButton->click();
        QCOMPARE(shell->boxes.Count(), 1);
        QCOMPARE(shell->boxes.Last().icon, QMessageBox::Critical);
        QVERIFY2(shell->boxes.Last().text.contains(QDir::toNativeSeparators(missing)),
                 qPrintable(shell->boxes.Last().text));
        QVERIFY(!QFile::exists(missing));

        // A folder where the file should go: the export cannot replace it.
        const QString folder = exports.filePath("taken.csv");
        QVERIFY(QDir().mkpath(folder));
        TJournalForm::ChooseFile = [&](QWidget *, const QString &) { return folder; };
        JournalForm->ExportButton->click();
        QCOMPARE(shell->boxes.Count(), 2);
        QCOMPARE(shell->boxes.Last().icon, QMessageBox::Critical);
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(JournalForm->isVisible());
    }

    // A data directory without a journal: the window says how to add one and stays
    // closed; the other windows go on as before.
    void directoryWithoutJournal() {
        SignIn();
        Form2->N8->trigger();
        QCOMPARE(shell->boxes.Texts(),
                 QStringList{"此数据目录还没有日志表；请用 renshi-admin upgrade 添加。"});
        QCOMPARE(shell->boxes.Last().title, Application->Title());
        QVERIFY(!JournalForm || !JournalForm->isVisible());
        QVERIFY(!QFile::exists(Data().FilePath(JournalTable().FileName())));
        QVERIFY(Form2->isVisible());
    }

    // A journal that cannot be read: the error names it, and the window stays closed.
    void damagedJournal() {
        SignIn();
        Data().WriteFile(JournalTable().FileName(), QByteArray(4096, 'x'));
        Form2->N8->trigger();
        QCOMPARE(shell->boxes.Count(), 1);
        QCOMPARE(shell->boxes.Last().icon, QMessageBox::Critical);
        QVERIFY2(shell->boxes.Last().text.contains("日志"), qPrintable(shell->boxes.Last().text));
        QVERIFY(!JournalForm || !JournalForm->isVisible());
    }
};

QTEST_MAIN(JournalBrowserTest)
#include "test_journal_browser.moc"
