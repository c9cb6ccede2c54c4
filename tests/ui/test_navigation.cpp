// Navigation between the login window and the main window: the order of the activation
// steps at sign-in and sign-out, and when the main window's step runs again.
#include "ShellFixture.h"

#include <QMenu>
#include <QPushButton>
#include <QWindow>

namespace {
// Counts the activation steps and close handlers of the three windows, in order, with
// what the others show at that moment.
struct StepLog {
    QStringList entries;
    std::function<void(QObject *)> steps[3];
    std::function<void(QObject *, TCloseAction &)> closes[3];

    StepLog() {
        TForm *forms[3] = {Form1, Form2, Form3};
        for (int i = 0; i < 3; ++i) {
            TForm *form = forms[i];
            steps[i] = form->OnActivate;
            closes[i] = form->OnClose;
            form->OnActivate = [this, i, form](QObject *sender) {
                entries << form->objectName() + " step" + Visibility();
                steps[i](sender);
            };
            form->OnClose = [this, i, form](QObject *sender, TCloseAction &action) {
                entries << form->objectName() + " close" + Visibility();
                if (closes[i])
                    closes[i](sender, action);
            };
        }
    }
    ~StepLog() {
        TForm *forms[3] = {Form1, Form2, Form3};
        for (int i = 0; i < 3; ++i) {
            forms[i]->OnActivate = steps[i];
            forms[i]->OnClose = closes[i];
        }
    }
    // Which windows are visible, e.g. " [12-]".
    static QString Visibility() {
        return QStringLiteral(" [%1%2%3]")
            .arg(Form1->isVisible() ? "1" : "-", Form2->isVisible() ? "2" : "-",
                 Form3->isVisible() ? "3" : "-");
    }
    int Count(const QString &entry) const {
        int n = 0;
        for (const QString &e : entries)
            n += e.startsWith(entry);
        return n;
    }
};
} // namespace

class TestNavigation : public QObject {
    Q_OBJECT
    std::unique_ptr<Shell> shell;

private slots:
    void initTestCase() { shell = std::make_unique<Shell>(); }
    void cleanupTestCase() { shell.reset(); }
    void init() {
        shell->Reset();
        shell->data->AddOperator("A01", "", "张三", "L1", "经理");
        shell->data->AddOperator("B02", "", "李四", "L2", "职员");
        shell->data->AddPermission("L1", QStringList(6, "True"));
        shell->data->AddPermission("L2", {"False", "True", "True", "True", "True", "True"});
    }

    void signInRunsTheMainWindowsStepBeforeTheLoginWindowHides() {
        StepLog log;
        QStringList seenByStep;
        const auto step = Form2->OnActivate;
        Form2->OnActivate = [&](QObject *sender) {
            seenByStep << Form1->UserName << Form1->UserLevelNo << Form1->UserLevelName
                       << Form1->Edit1->text() << Form1->Edit2->text();
            step(sender);
        };
        Shell::SignIn("a01", "");
        QCOMPARE(log.entries, QStringList{"Form2 step [12-]"});
        // The details are set and both boxes emptied before the main window is shown.
        QCOMPARE(seenByStep, (QStringList{"张三", "L1", "经理", "", ""}));
        QCOMPARE(Application->ActiveForm(), Form2);
        QVERIFY(!Form1->isVisible());
        QVERIFY(Form2->isMaximized());
    }

    void signOut_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("退出本系统") << "menu";
        QTest::newRow("close box") << "close box";
    }
    void signOut() {
        QFETCH(QString, how);
        Shell::SignIn("A01", "");
        StepLog log;
        if (how == "menu")
            Form2->N19->trigger();
        else
            QVERIFY(!Form2->close()); // the close procedure hides it itself

        // The close handler shows the login window, whose step runs, then it hides.
        QCOMPARE(log.entries, (QStringList{"Form2 close [-2-]", "Form1 step [12-]"}));
        QVERIFY(Form1->isVisible());
        QVERIFY(!Form2->isVisible());
        QCOMPARE(Application->ActiveForm(), Form1);
        QVERIFY(!Application->Terminated());
        QVERIFY(Form1->Edit1->text().isEmpty());
        QVERIFY(Form1->Edit2->text().isEmpty());
        QCOMPARE(Form1->focusWidget(), Form1->Edit2);
        QCOMPARE(Form1->UserName, QStringLiteral("张三"));
    }

    void afterSignOutTheFocusIsInThePasswordBox() {
        Shell::SignIn("A01", "");
        Form2->N19->trigger();
        // A job number typed at once goes into the password box; Enter looks up the
        // empty job-number box.
        QWidget *focused = Form1->focusWidget();
        QCOMPARE(focused, Form1->Edit2);
        QTest::keyClicks(focused, "A01");
        QTest::keyClick(focused, Qt::Key_Return);
        QCOMPARE(shell->boxes.Texts(), QStringList{"编号不正确!"});
        QVERIFY(Form1->Edit1->text().isEmpty());
        QVERIFY(Form1->Edit2->text().isEmpty());
        QCOMPARE(Form1->focusWidget(), Form1->Edit1);
    }

    void failedAttemptsAfterSignOutKeepTheDetails() {
        Shell::SignIn("A01", "");
        Form2->N19->trigger();
        Shell::Enter(Form1->Edit1, "");
        Shell::Enter(Form1->Edit1, "X");
        Shell::SignIn("B02", "wrong");
        Shell::SignIn("X", "");
        QCOMPARE(shell->boxes.Texts(), (QStringList{"用户名不能为空!", "无此工号!", "口令不正确!",
                                                    "无此工号!", "编号不正确!"}));
        QCOMPARE((QStringList{Form1->UserName, Form1->UserLevelNo, Form1->UserLevelName}),
                 (QStringList{"张三", "L1", "经理"}));
    }

    void mainWindowsStepRunsOnActivationOnly() {
        Shell::SignIn("A01", "");
        StepLog log;
        // Message boxes over the main window, dismissed.
        Application->ShowMessage("消息");
        Application->ShowErrorText("错误");
        QCOMPARE(shell->boxes.Count(), 2);
        // Show of the active window, and the window system echoing focus back.
        Form2->Show();
        QTest::qWait(50);
        QCOMPARE(log.Count("Form2 step"), 0);

        // "权限管理" shows the permission-management window beside it.
        Form2->N3->trigger();
        QCOMPARE(log.entries, QStringList{"Form3 step [-23]"});
        QVERIFY(Form2->isVisible());
        QCOMPARE(Application->ActiveForm(), Form3);
        QTRY_COMPARE(QGuiApplication::focusWindow(), Form3->windowHandle());

        // The operator switches back, at human speed, once the window system has settled:
        // the main window's step runs again, once.
        QTest::qWait(700);
        Form2->activateWindow();
        QTRY_COMPARE(Application->ActiveForm(), Form2);
        QCOMPARE(log.Count("Form2 step"), 1);
        QTest::qWait(50);
        QCOMPARE(log.Count("Form2 step"), 1);

        // "权限管理" again brings the shown window back with its step.
        Form2->N3->trigger();
        QCOMPARE(log.Count("Form3 step"), 2);
        QCOMPARE(shell->boxes.Count(), 2);
    }

    void signedInAgainTheStepRunsOncePerSignIn() {
        StepLog log;
        for (const char *jobNo : {"A01", "B02", "A01"}) {
            Shell::SignIn(jobNo, "");
            Form2->N19->trigger();
        }
        QCOMPARE(log.Count("Form2 step"), 3);
        QCOMPARE(log.Count("Form1 step"), 3);
        QCOMPARE(shell->boxes.Count(), 0);
    }

    // Signing out closes the permission window through its own close procedure before
    // the login window comes up, whichever window was active.
    void signOutClosesThePermissionWindowFirst_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("permissionWindowActive");
        QTest::addColumn<QStringList>("steps");
        const QStringList fromMain = {"Form2 close [-23]", "Form3 close [-23]", "Form1 step [12-]"};
        // Hiding the active permission window hands activation to the main window first.
        const QStringList fromPermissions = {"Form2 close [-23]", "Form3 close [-23]",
                                             "Form2 step [-2-]", "Form1 step [12-]"};
        QTest::newRow("退出本系统, main window active") << "menu" << false << fromMain;
        QTest::newRow("close box, main window active") << "close box" << false << fromMain;
        QTest::newRow("退出本系统, permission window active") << "menu" << true << fromPermissions;
    }
    void signOutClosesThePermissionWindowFirst() {
        QFETCH(QString, how);
        QFETCH(bool, permissionWindowActive);
        QFETCH(QStringList, steps);
        Shell::SignIn("A01", "");
        Form2->N3->trigger();
        QVERIFY(Form3->isVisible());
        // An unsaved change of a flag.
        Form3->BitBtn1Click(Form3->BitBtn1);
        Form3->Table1->Edit();
        Form3->Table1->Fields(1).SetAsBoolean(false);
        if (!permissionWindowActive)
            Form2->Show();
        QCOMPARE(Application->ActiveForm(), permissionWindowActive ? (TForm *)Form3 : Form2);

        StepLog log;
        if (how == "menu")
            Form2->N19->trigger();
        else
            QVERIFY(!Form2->close());

        QCOMPARE(log.entries, steps);
        QVERIFY(!Form3->isVisible());
        QVERIFY(!Form3->Table1->Active() && !Form3->Table2->Active() && !Form3->Table3->Active());
        QCOMPARE(shell->data->Rows(PermissionTable()).at(0).value(1), QVariant(1)); // dropped
        QVERIFY(Form1->isVisible() && !Form2->isVisible());
        QCOMPARE(Application->ActiveForm(), Form1);
        QCOMPARE(shell->boxes.Texts(), QStringList());
    }

    // The permission window's close handler fails when the main window's step cannot read
    // the permission table: its error shows, and the window goes all the same.
    void signOutHidesThePermissionWindowWhenItsCloseFails() {
        Shell::SignIn("A01", "");
        Form2->N3->trigger();
        Form2->Show();
        Form2->Table1->Close();
        Form3->Table1->Close();
        shell->data->RemoveTable(PermissionTable());
        Form2->N19->trigger();
        QCOMPARE(shell->boxes.Count(), 1);
        QVERIFY(!Form3->isVisible());
        QVERIFY(!Form3->Table1->Active() && !Form3->Table2->Active() && !Form3->Table3->Active());
        QVERIFY(Form1->isVisible() && !Form2->isVisible());
        QCOMPARE(Application->ActiveForm(), Form1);
    }

    // Last: it ends the program. The close command of the task-bar entry closes the hidden
    // login window while an operator works in both other windows.
    void exitEndsTheProgramWithoutOtherCloseHandlers() {
        Shell::SignIn("A01", "");
        Form2->N3->trigger();
        QVERIFY(Form3->isVisible() && Form2->isVisible() && !Form1->isVisible());
        StepLog log;
        Form1->Close();
        QVERIFY(Application->Terminated());
        QCOMPARE(log.Count("Form3 close"), 0);
        QCOMPARE(log.Count("Form2 close"), 0);
    }
};

QTEST_MAIN(TestNavigation)
#include "test_navigation.moc"
