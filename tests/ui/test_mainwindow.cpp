// The main window: its frame, status bar and menu tree, and the activation step that
// shows the function groups from the permission row of the operator's identity.
#include "ShellFixture.h"

#include "Look.h"
#include "Schema.h"
#include "StatusPanels.h"

#include <QAccessible>
#include <QDir>
#include <QMdiArea>
#include <QMenu>
#include <QScreen>

using PermissionRows = QList<QPair<QString, QStringList>>; // 权限编号 and six flags
Q_DECLARE_METATYPE(PermissionRows)

namespace {
const QStringList kAllTrue(6, "True");
const QString kHelp = "帮助";

// The menu bar's titles without those named.
QStringList TitlesWithout(const QStringList &hidden) {
    QStringList titles = AllMenuTitles();
    for (const QString &title : hidden)
        titles.removeAll(title);
    return titles;
}

void SetAllGroups(bool visible) {
    for (int order = 1; order <= 6; ++order)
        Form2->SetGroupShown(order, visible);
}

// Every gated group whose title is hidden has its title and each entry below it disabled;
// every shown one has them enabled. Names the first that is not so.
QString GroupsNotMatchingTheirEntries() {
    for (int order = 1; order <= 6; ++order) {
        QAction *title = Form2->GroupTitle(order);
        QList<QAction *> actions{title};
        if (title->menu())
            actions += title->menu()->findChildren<QAction *>();
        for (QAction *action : actions)
            if (action->isEnabled() != title->isVisible())
                return title->text() + "/" + action->objectName();
    }
    return {};
}

// An assistive technology's "press" on the entry of that caption in a group's drop-down.
bool PressThroughAccessibility(QMenu *group, const QString &caption) {
    QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(group);
    for (int i = 0; menu && i < menu->childCount(); ++i) {
        QAccessibleInterface *entry = menu->child(i);
        if (entry && entry->text(QAccessible::Name) == caption && entry->actionInterface()) {
            entry->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            return true;
        }
    }
    return false;
}

void RunStep() {
    Application->Guard([] { Form2->FormActivate(Form2); });
}

QStringList Panels() {
    QStringList texts;
    for (int i = 0; i < Form2->StatusBar1->PanelCount(); ++i)
        texts << Form2->StatusBar1->PanelText(i);
    return texts;
}

// Name and caption of each entry of a menu, in order; a separator shows as "-".
QStringList Entries(const QList<QAction *> &actions) {
    QStringList entries;
    for (QAction *action : actions)
        entries << action->objectName() + ":" + (action->isSeparator() ? "-" : action->text());
    return entries;
}
} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<Shell> shell;

private slots:
    void initTestCase() { shell = std::make_unique<Shell>(); }
    void cleanupTestCase() { shell.reset(); }
    void init() {
        shell->Reset();
        SetAllGroups(true);
        Form1->UserName = "张三";
        Form1->UserLevelNo = "L1";
        Form1->UserLevelName = "经理";
    }

    // First, while no step has run yet.
    void statusBarDesign() {
        QCOMPARE(Panels(), (QStringList{"sys", "time", "user", "user_"}));
        TStatusBar *bar = Form2->StatusBar1;
        QCOMPARE(Form2->statusBar(), bar);
        Form2->Show();
        QTRY_COMPARE(Form2->frameGeometry(), Form2->screen()->availableGeometry());
        QCOMPARE(bar->height(), 19);
        QCOMPARE(bar->width(), Form2->width());
        QCOMPARE(bar->PanelRect(0).width(), 150);
        QCOMPARE(bar->PanelRect(1).width(), 150);
        QCOMPARE(bar->PanelRect(2).width(), 300);
        // The last panel takes the rest of the bar.
        QCOMPARE(bar->PanelRect(3).right(), bar->width() - 1);
        for (int i = 0; i < 3; ++i)
            QVERIFY(bar->PanelRect(i).right() < bar->PanelRect(i + 1).left());
        QCOMPARE(bar->PanelAlignment(0), Qt::AlignLeft);
        QCOMPARE(bar->PanelAlignment(1), Qt::AlignHCenter);
        QCOMPARE(bar->PanelAlignment(2), Qt::AlignLeft);
        QCOMPARE(bar->PanelAlignment(3), Qt::AlignLeft);
        // Its text fits the bar's height.
        QVERIFY(QFontMetrics(bar->font()).height() <= bar->height() - 2);
    }

    void frameDesign() {
        QCOMPARE(Form2->windowTitle(), QStringLiteral("Form2"));
        QCOMPARE(Form2->font().family(), FaceForDesignName(QStringLiteral("MS Sans Serif")));
        QCOMPARE(Form2->font().pixelSize(), 11);
        QVERIFY(!Form2->font().bold());
        QMdiArea *area = qobject_cast<QMdiArea *>(Form2->centralWidget());
        QVERIFY(area);
        QCOMPARE(area, Form2->ClientArea);
        QCOMPARE(area->background().color(), QColor(166, 202, 240));
        QCOMPARE(area->frameShadow(), QFrame::Sunken);
        QVERIFY(area->subWindowList().isEmpty());
        QCOMPARE(Form2->Table1->Name(), QStringLiteral("Table1"));

        Form2->Show();
        QVERIFY(Form2->isMaximized());
        QTRY_COMPARE(Form2->frameGeometry(), Form2->screen()->availableGeometry());
        // Put back to the work area when it leaves the maximized state.
        Form2->showNormal();
        QTRY_VERIFY(Form2->isMaximized());
        QTRY_COMPARE(Form2->frameGeometry(), Form2->screen()->availableGeometry());
        QVERIFY(area->subWindowList().isEmpty());
    }

    void menuTree() {
        QMenuBar *bar = Form2->MainMenu;
        QCOMPARE(Form2->menuBar(), bar);
        QCOMPARE(Entries(bar->actions()),
                 (QStringList{"N1:人事档案登记", "N23:人员管理", "N11:工资管理", "N14:信息查询",
                              "N7:报表打印", "N12:系统维护", "N48:帮助"}));
        QVERIFY(!Form2->N1->menu()); // a title without a drop-down
        QCOMPARE(Entries(Form2->N23->actions()),
                 (QStringList{"N24:人员流动管理", "N26:人员奖惩管理", "N22:人员教育培训管理",
                              "N27:人员考察信息", "N28:人员职务变动", "N29:人员职称变动",
                              "N30:人员工资变动", "N31:人员调动", "N32:科研成果管理"}));
        QCOMPARE(Entries(Form2->N11->actions()),
                 (QStringList{"N42:月工资管理", "N43:固定性工资管理", "N41:工资查询",
                              "N44:调资记录", "N45:参数设置"}));
        QCOMPARE(Entries(Form2->N14->actions()),
                 (QStringList{"N2:定制查询", "N33:基本情况查询", "N34:奖惩查询", "N35:流动信息查询",
                              "N36:职务变动查询", "N37:职称变动查询", "N38:科研成果查询",
                              "N39:人员工资变动查询"}));
        QCOMPARE(Entries(Form2->N7->actions()),
                 (QStringList{"N18:人事花名册", "N21:人事信息统计", "N20:职称信息统计",
                              "N4:登记表生成", "N46:月工资单"}));
        QCOMPARE(Form2->N7->actions().at(3)->menu(), Form2->N4);
        QCOMPARE(Entries(Form2->N4->actions()), (QStringList{"N9:人员登记表", "N10:人员简历表"}));
        QCOMPARE(Entries(Form2->N12->actions()),
                 (QStringList{"N13:修改密码", "N25:字典维护", "N47:主要工资项设置", "N15:工号管理",
                              "N5:数据备份", "N8:数据浏览", "N3:权限管理", "N16:数据切换",
                              "N17:数据初始化"}));
        QCOMPARE(Entries(Form2->N48->actions()),
                 (QStringList{"N50:修改密码", "N19:退出本系统", "N49:-", "N6:关于"}));

        // The members are the entries of those names.
        const QList<QPair<QAction *, QString>> members = {
            {Form2->N1, "N1"},   {Form2->N24, "N24"}, {Form2->N32, "N32"}, {Form2->N45, "N45"},
            {Form2->N2, "N2"},   {Form2->N39, "N39"}, {Form2->N9, "N9"},   {Form2->N10, "N10"},
            {Form2->N46, "N46"}, {Form2->N3, "N3"},   {Form2->N17, "N17"}, {Form2->N19, "N19"},
            {Form2->N50, "N50"}, {Form2->N49, "N49"}, {Form2->N6, "N6"}};
        for (const auto &[member, name] : members)
            QCOMPARE(member->objectName(), name);
        for (QAction *action : Form2->findChildren<QAction *>())
            QVERIFY2(action->isEnabled() && !action->isCheckable() &&
                         action->shortcut().isEmpty() && action->icon().isNull(),
                     qPrintable(action->objectName()));
    }

    void groupsFollowThePermissionRow_data() {
        QTest::addColumn<QString>("levelNo");
        QTest::addColumn<PermissionRows>("rows");
        QTest::addColumn<QStringList>("titles");
        using Rows = PermissionRows;

        QTest::newRow("all True") << "L1" << Rows{{"L1", kAllTrue}} << AllMenuTitles();
        QTest::newRow("all False")
            << "L1" << Rows{{"L1", QStringList(6, "False")}} << QStringList{kHelp};
        QTest::newRow("no values show every group")
            << "L1" << Rows{{"L1", QStringList(6, "")}} << AllMenuTitles();
        // One group at a time, in the gating order, which is not the menu bar's.
        const QStringList gated = {"人事档案登记", "报表打印", "工资管理",
                                   "系统维护",     "信息查询", "人员管理"};
        for (int position = 1; position <= 6; ++position) {
            QStringList flags = kAllTrue;
            flags[position - 1] = "False";
            QTest::addRow("False at %d", position)
                << "L1" << Rows{{"L1", flags}} << TitlesWithout({gated[position - 1]});
        }
        QTest::newRow("mixed with no values")
            << "L1" << Rows{{"L1", {"", "False", "True", "", "False", ""}}}
            << TitlesWithout({"报表打印", "信息查询"});
        QTest::newRow("number in other case is found")
            << "ab"
            << Rows{{"X", kAllTrue}, {"AB", {"True", "True", "False", "True", "True", "True"}}}
            << TitlesWithout({"工资管理"});
        QTest::newRow("first of two matching rows")
            << "L1"
            << Rows{{"L1", {"False", "True", "True", "True", "True", "True"}}, {"L1", kAllTrue}}
            << TitlesWithout({"人事档案登记"});
        QTest::newRow("the row of the identity, not the first")
            << "L2" << Rows{{"L1", QStringList(6, "False")}, {"L2", kAllTrue}} << AllMenuTitles();
        // No row for the identity: no group, rather than another identity's rights.
        QTest::newRow("no row, another identity's first")
            << "L9" << Rows{{"L1", kAllTrue}} << QStringList{kHelp};
        QTest::newRow("a prefix is no row") << "L" << Rows{{"L1", kAllTrue}} << QStringList{kHelp};
        QTest::newRow("empty permission table") << "L1" << Rows{} << QStringList{kHelp};
        QTest::newRow("empty level number, no such row")
            << "" << Rows{{"L1", kAllTrue}} << QStringList{kHelp};
    }

    void groupsFollowThePermissionRow() {
        QFETCH(QString, levelNo);
        QFETCH(PermissionRows, rows);
        QFETCH(QStringList, titles);
        for (const auto &[number, flags] : rows)
            shell->data->AddPermission(number, flags);
        Form1->UserLevelNo = levelNo;

        // Whatever the groups showed before, the step sets every one of them.
        for (bool before : {true, false}) {
            SetAllGroups(before);
            RunStep();
            QCOMPARE(shell->boxes.Count(), 0);
            QCOMPARE(VisibleMenuTitles(), titles);
            QCOMPARE(GroupsNotMatchingTheirEntries(), QString());
        }
        // Running it again changes nothing; the table stays open until the next step.
        RunStep();
        QCOMPARE(VisibleMenuTitles(), titles);
        QVERIFY(Form2->Table1->Active());
    }

    void statusPanels_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("levelName");
        QTest::addColumn<QStringList>("panels");
        QTest::newRow("operator") << "张三"
                                  << "经理"
                                  << QStringList{"sys", "用户姓名：张三", "用户身份：经理",
                                                 "user_"};
        QTest::newRow("empty details, prefixes alone")
            << ""
            << "" << QStringList{"sys", "用户姓名：", "用户身份：", "user_"};
        QTest::newRow("kept untrimmed")
            << " 李 "
            << "职员 " << QStringList{"sys", "用户姓名： 李 ", "用户身份：职员 ", "user_"};
    }
    void statusPanels() {
        QFETCH(QString, name);
        QFETCH(QString, levelName);
        QFETCH(QStringList, panels);
        Form1->UserName = name;
        Form1->UserLevelName = levelName;
        RunStep();
        RunStep();
        QCOMPARE(Panels(), panels);
    }

    void signOutAndInAsAnotherIdentity() {
        shell->data->AddOperator("A01", "", "张三", "L1", "经理");
        shell->data->AddOperator("B02", "", "李四", "L2", "职员");
        shell->data->AddPermission("L1", {"True", "True", "False", "False", "True", "True"});
        shell->data->AddPermission("L2", {"False", "True", "True", "True", "True", "True"});

        Shell::SignIn("A01", "");
        const QStringList first = TitlesWithout({"工资管理", "系统维护"});
        QCOMPARE(VisibleMenuTitles(), first);
        Form2->N19->trigger();
        QVERIFY(!Form2->isVisible());
        QCOMPARE(VisibleMenuTitles(), first); // kept while hidden

        Shell::SignIn("B02", "");
        QCOMPARE(shell->boxes.Count(), 0);
        QCOMPARE(VisibleMenuTitles(), TitlesWithout({"人事档案登记"}));
        QCOMPARE(Panels(), (QStringList{"sys", "用户姓名：李四", "用户身份：职员", "user_"}));
    }

    void flagsStoredElsewhereTakeEffectAtTheNextStep() {
        shell->data->AddPermission("L1", kAllTrue);
        RunStep();
        QCOMPARE(VisibleMenuTitles(), AllMenuTitles());
        // Another table object on the same table, under its name with the extension.
        TTable other("Table1");
        other.SetDatabaseName(shell->data->Path());
        other.SetTableName("权限.db");
        other.Open();
        QVERIFY(other.Locate(Col::PermissionNo, "l1", loCaseInsensitive));
        other.Edit();
        other.Fields(4).SetAsBoolean(false);
        other.Post();
        RunStep();
        QCOMPARE(VisibleMenuTitles(), TitlesWithout({"系统维护"}));
    }

    void failures_data() {
        QTest::addColumn<QString>("table"); // the permission table's layout; empty: no file
        QTest::addColumn<bool>("withRow");  // a row for the operator's identity
        QTest::addColumn<QString>("error");
        const QString sixColumns = "CREATE TABLE 权限 (权限编号 VARCHAR(10), a BOOLEAN, "
                                   "b BOOLEAN, c BOOLEAN, d BOOLEAN, e BOOLEAN)";
        QTest::newRow("missing table") << "" << false << "";
        QTest::newRow("no column 权限编号")
            << "CREATE TABLE 权限 (编号 VARCHAR(10), a BOOLEAN, b BOOLEAN, c BOOLEAN, d BOOLEAN, "
               "e BOOLEAN, f BOOLEAN)"
            << true << "Table1: 未发现字段 '权限编号'";
        // Five flags can be read, the sixth cannot.
        QTest::newRow("fewer than seven columns") << sixColumns << true << "列表索引越界 (6)";
        QTest::newRow("fewer than seven columns, no row")
            << sixColumns << false << "列表索引越界 (6)";
    }

    void failures() {
        QFETCH(QString, table);
        QFETCH(bool, withRow);
        QFETCH(QString, error);
        shell->data->AddOperator("A01", "", "张三", "L1", "经理");
        if (table.isEmpty()) {
            shell->data->RemoveTable(PermissionTable());
            error = "表文件 '" + QDir::toNativeSeparators(shell->data->FilePath("权限.db")) +
                    "' 不存在.";
        } else {
            shell->data->Exec("权限.db", "DROP TABLE 权限");
            shell->data->Exec("权限.db", table);
            if (withRow)
                shell->data->Exec("权限.db", "INSERT INTO 权限 VALUES ('L1', 0, 1, 0, 1, 0" +
                                                 QString(table.count("BOOLEAN") == 6 ? ", 1" : "") +
                                                 ")");
        }
        SetAllGroups(true);
        Form2->GroupTitle(2)->setVisible(false);
        Form2->GroupTitle(4)->setVisible(false);
        int steps = 0;
        const auto step = Form2->OnActivate;
        Form2->OnActivate = [&](QObject *sender) {
            ++steps;
            step(sender);
        };

        Shell::SignIn("A01", "");
        Form2->OnActivate = step;

        // Shown once; the sign-in completes around it.
        QCOMPARE(steps, 1);
        QCOMPARE(shell->boxes.Texts(), QStringList{error});
        QCOMPARE(shell->boxes.Last().icon, QMessageBox::Critical);
        QVERIFY(Form2->isVisible());
        QVERIFY(!Form1->isVisible());
        QCOMPARE(Form1->UserName, QStringLiteral("张三"));
        QCOMPARE(Panels(), (QStringList{"sys", "用户姓名：张三", "用户身份：经理", "user_"}));
        // The groups of the previous operator (some hidden, the rest shown) are not left
        // open to this one: without a readable permission row only "帮助" remains.
        QCOMPARE(VisibleMenuTitles(), QStringList{kHelp});
        QCOMPARE(GroupsNotMatchingTheirEntries(), QString());

        // The next step starts again from the beginning.
        shell->boxes.Clear();
        Form1->UserName = "李四";
        RunStep();
        QCOMPARE(shell->boxes.Texts(), QStringList{error});
        QCOMPARE(Panels().at(1), QStringLiteral("用户姓名：李四"));
    }

    // "权限管理" opens the permission window only for a signed-in operator whose permission
    // row exists and whose "系统维护" flag does not read "False" in the table at that
    // moment, whatever the menu showed since the last step.
    void permissionManagementReadsTheFlagAfresh_data() {
        QTest::addColumn<QString>("flagAtSignIn");
        QTest::addColumn<QString>("flagNow"); // "-": the row is gone; "x": no table
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<int>("errors");
        QTest::newRow("True") << "True"
                              << "True" << true << true << 0;
        QTest::newRow("no value shows the group and opens") << ""
                                                            << "" << true << true << 0;
        QTest::newRow("False since the step") << "True"
                                              << "False" << true << false << 0;
        QTest::newRow("row deleted since the step") << "True"
                                                    << "-" << true << false << 0;
        QTest::newRow("table gone since the step") << "True"
                                                   << "x" << true << false << 1;
        QTest::newRow("signed out") << "True"
                                    << "True" << false << false << 0;
    }
    void permissionManagementReadsTheFlagAfresh() {
        QFETCH(QString, flagAtSignIn);
        QFETCH(QString, flagNow);
        QFETCH(bool, signedIn);
        QFETCH(bool, opens);
        QFETCH(int, errors);
        QStringList flags = kAllTrue;
        flags[3] = flagAtSignIn; // 系统维护
        shell->data->AddOperator("A01", "", "张三", "L1", "经理");
        shell->data->AddPermission("L1", flags);
        Shell::SignIn("A01", "");
        QVERIFY(Form2->N12->menuAction()->isVisible() && Form2->N3->isEnabled());
        if (flagNow == "x") {
            Form2->Table1->Close();
            shell->data->RemoveTable(PermissionTable());
        } else if (flagNow == "-") {
            shell->data->Exec("权限.db", "DELETE FROM 权限");
        } else {
            shell->data->Exec("权限.db", "UPDATE 权限 SET 系统维护 = " +
                                             QString(flagNow == "False" ? "0" : "1"));
        }
        if (!signedIn)
            Form2->N19->trigger();

        Application->Guard([] { Form2->N3Click(Form2->N3); });
        QCOMPARE(Form3->isVisible(), opens);
        QCOMPARE(shell->boxes.Count(), errors);
        if (signedIn)
            QCOMPARE(Application->ActiveForm(), opens ? (TForm *)Form3 : Form2);
        if (Form3->isVisible())
            Form3->Close(); // its tables must not stay open on this test's directory
    }

    // A hidden group's entries are out of reach of an accessibility "press" as well: the
    // same press on the shown group opens the window.
    void hiddenGroupsEntryPressedDoesNothing_data() {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("opens");
        QTest::newRow("shown group") << "True" << true;
        QTest::newRow("hidden group") << "False" << false;
    }
    void hiddenGroupsEntryPressedDoesNothing() {
        QFETCH(QString, flag);
        QFETCH(bool, opens);
        QStringList flags = kAllTrue;
        flags[3] = flag;
        shell->data->AddOperator("A01", "", "张三", "L1", "经理");
        shell->data->AddPermission("L1", flags);
        Shell::SignIn("A01", "");
        QCOMPARE(Form2->N12->menuAction()->isVisible(), opens);
        // The row says "True" by now: only the disabled entry keeps the window shut.
        shell->data->Exec("权限.db", "UPDATE 权限 SET 系统维护 = 1");

        QVERIFY(PressThroughAccessibility(Form2->N12, "权限管理"));
        QCOMPARE(Form3->isVisible(), opens);
        QCOMPARE(shell->boxes.Count(), 0);
        if (Form3->isVisible())
            Form3->Close();
    }

    void entriesWithoutCommandDoNothing() {
        shell->data->AddOperator("A01", "", "张三", "L1", "经理");
        shell->data->AddPermission("L1", kAllTrue);
        Shell::SignIn("A01", "");
        QVERIFY(Form2->isVisible());
        int steps = 0;
        const auto step = Form2->OnActivate;
        Form2->OnActivate = [&](QObject *sender) {
            ++steps;
            step(sender);
        };
        for (QAction *action : Form2->findChildren<QAction *>()) {
            if (action == Form2->N3 || action == Form2->N5 || action == Form2->N13 ||
                action == Form2->N50 || action == Form2->N15 || action == Form2->N19 ||
                action == Form2->N6 || action == Form2->N8 || action == Form2->N1 ||
                action == Form2->N25 || action->menu())
                continue;
            action->trigger();
            QVERIFY2(Form2->isVisible() && !Form1->isVisible() && !Form3->isVisible() &&
                         Application->ActiveForm() == Form2 && shell->boxes.Count() == 0,
                     qPrintable(action->objectName()));
        }
        Form2->OnActivate = step;
        QCOMPARE(steps, 0);
        QCOMPARE(VisibleMenuTitles(), AllMenuTitles());
        QVERIFY(!Application->Terminated());
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
