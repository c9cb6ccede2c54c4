// The login window: its design, the two Enter steps with their messages, boxes and focus,
// and the lookups they make in the personnel table.
#include "ShellFixture.h"

#include "DataDirectory.h"
#include "Look.h"
#include "Password.h"
#include "Schema.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace {
enum Box { JobNoBox = 1, PasswordBox = 2 };

QLineEdit *BoxOf(int box) {
    return box == JobNoBox ? Form1->Edit1 : Form1->Edit2;
}
} // namespace

class TestLogin : public QObject {
    Q_OBJECT
    std::unique_ptr<Shell> shell;

    QString secretHash, blankHash; // hashed once: each hash takes a noticeable time

    void AddOperators() {
        shell->data->AddOperatorStored("A01", secretHash, "张三", "L1", "经理");
        shell->data->AddOperator("b02", "", "李四", "L2", "职员");
        shell->data->AddOperatorStored("  ", blankHash, "王五", "L3", "临时");
        // A "口令" that is no hash, as a hand-edited table might hold: it matches nothing.
        shell->data->AddOperatorStored("C03", "plain", "赵六", "L1", "经理");
        shell->data->AddPermission("L1", {"True", "True", "True", "True", "True", "True"});
        shell->data->AddPermission("L2", {"True", "True", "True", "True", "True", "True"});
    }

private slots:
    void initTestCase() {
        shell = std::make_unique<Shell>();
        secretHash = HashPassword("Secret");
        blankHash = HashPassword("blank");
    }
    void cleanupTestCase() { shell.reset(); }
    void init() {
        shell->Reset();
        AddOperators();
    }

    void design() {
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Form1"));
        QCOMPARE(Form1->Table1->Name(), QStringLiteral("Table1"));
        QCOMPARE(Form1->Table1->TableName(), QStringLiteral("人员.db"));
        QCOMPARE(Form1->Client()->palette().color(QPalette::Window), QColor(0, 128, 128));
        QCOMPARE(Form1->font().family(), FaceForDesignName(QStringLiteral("System")));
        QCOMPARE(Form1->font().pixelSize(), 11);
        QVERIFY(Form1->font().bold());

        // Places of the design, the panel's controls relative to the panel.
        QCOMPARE(Form1->Label3->geometry(), QRect(88, 24, 126, 20));
        QCOMPARE(Form1->Panel1->geometry(), QRect(48, 64, 209, 97));
        QCOMPARE(Form1->Button1->geometry(), QRect(192, 176, 75, 25));
        QCOMPARE(Form1->Edit1->parentWidget(), Form1->Panel1);
        QCOMPARE(Form1->Label1->geometry(), QRect(16, 24, 44, 21));
        QCOMPARE(Form1->Label2->geometry(), QRect(16, 56, 44, 21));
        QCOMPARE(Form1->Edit1->geometry(), QRect(64, 16, 121, 29));
        QCOMPARE(Form1->Edit2->geometry(), QRect(64, 48, 121, 29));
        QCOMPARE(Form1->Label3->text(), QStringLiteral("操作人员登录"));
        QCOMPARE(Form1->Label1->text(), QStringLiteral("工号"));
        QCOMPARE(Form1->Label2->text(), QStringLiteral("密码"));
        QCOMPARE(Form1->Button1->text(), QStringLiteral("退出"));

        // Fonts: the panel's font reaches the controls inside it; the button keeps the window's.
        QCOMPARE(Form1->Label3->font().family(), FaceForDesignName(QStringLiteral("宋体")));
        QCOMPARE(Form1->Label3->font().pixelSize(), 20);
        QCOMPARE(Form1->Edit1->font().family(), FaceForDesignName(QStringLiteral("宋体")));
        QCOMPARE(Form1->Edit1->font().pixelSize(), 21);
        QCOMPARE(Form1->Label2->font().pixelSize(), 21);
        QCOMPARE(Form1->Button1->font().family(), FaceForDesignName(QStringLiteral("System")));
        QCOMPARE(Form1->Panel1->frameShadow(), QFrame::Raised);

        QCOMPARE(Form1->Edit2->echoMode(), QLineEdit::Password);
        QCOMPARE(QChar(Form1->Edit2->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter,
                                                        nullptr, Form1->Edit2)),
                 QChar('*'));
        QVERIFY(!Form1->Button1->isDefault());
        QVERIFY(!Form1->Button1->autoDefault());
    }

    void tabOrderRunsJobNoPasswordExitAndRound() {
        // The focusable controls in the order Tab visits them, once round.
        QList<QWidget *> chain;
        QWidget *w = Form1->Edit1;
        do {
            if (w->focusPolicy() & Qt::TabFocus)
                chain << w;
            w = w->nextInFocusChain();
        } while (w != Form1->Edit1 && chain.size() < 20);
        QCOMPARE(chain, (QList<QWidget *>{Form1->Edit1, Form1->Edit2, Form1->Button1}));
    }

    void longTextFitsTheBoxes() {
        // No length limit: a 1 MB paste is kept whole and looked up like any other text.
        const QString huge(1 << 20, QChar(u'号'));
        Form1->Edit2->setText(huge);
        QCOMPARE(Form1->Edit2->text().size(), huge.size());
        QTest::keyClick(Form1->Edit2, Qt::Key_Return);
        QCOMPARE(shell->boxes.Texts(), QStringList{"编号不正确!"});
        shell->boxes.Clear();
        Shell::Enter(Form1->Edit1, huge);
        QCOMPARE(shell->boxes.Texts(), QStringList{"无此工号!"});
    }

    void enterSteps_data() {
        QTest::addColumn<QString>("firstStepJobNo"); // Enter in the job-number box first
        QTest::addColumn<QString>("jobNo");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("enterIn");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("jobNoAfter");
        QTest::addColumn<QString>("passwordAfter");
        QTest::addColumn<int>("focusAfter"); // 0: signed in
        const int ret = Qt::Key_Return;
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        const QString pw = "kept";

        // Job-number step.
        QTest::newRow("empty job number")
            << ""
            << "" << pw << int(JobNoBox) << ret << none << QStringList{"用户名不能为空!"} << ""
            << pw << int(JobNoBox);
        QTest::newRow("blanks are looked up")
            << ""
            << "   " << pw << int(JobNoBox) << ret << none << QStringList{"无此工号!"} << "" << pw
            << int(JobNoBox);
        QTest::newRow("stored blanks are found") << ""
                                                 << "  " << pw << int(JobNoBox) << ret << none
                                                 << QStringList{} << "  " << pw << int(PasswordBox);
        QTest::newRow("unknown job number")
            << ""
            << "X99" << pw << int(JobNoBox) << ret << none << QStringList{"无此工号!"} << "" << pw
            << int(JobNoBox);
        QTest::newRow("a prefix is not found")
            << ""
            << "A0" << pw << int(JobNoBox) << ret << none << QStringList{"无此工号!"} << "" << pw
            << int(JobNoBox);
        QTest::newRow("job number ignoring case")
            << ""
            << "a01" << pw << int(JobNoBox) << ret << none << QStringList{} << "a01" << pw
            << int(PasswordBox);
        QTest::newRow("a trailing blank counts")
            << ""
            << "A01 " << pw << int(JobNoBox) << ret << none << QStringList{"无此工号!"} << "" << pw
            << int(JobNoBox);
        QTest::newRow("quote and SQL matched literally")
            << ""
            << "' OR '1'='1" << pw << int(JobNoBox) << ret << none << QStringList{"无此工号!"} << ""
            << pw << int(JobNoBox);
        QTest::newRow("LIKE wildcards matched literally")
            << ""
            << "A0_" << pw << int(JobNoBox) << ret << none << QStringList{"无此工号!"} << "" << pw
            << int(JobNoBox);
        QTest::newRow("percent matched literally")
            << ""
            << "%" << pw << int(JobNoBox) << ret << none << QStringList{"无此工号!"} << "" << pw
            << int(JobNoBox);
        QTest::newRow("Alt+Enter")
            << ""
            << "A01" << pw << int(JobNoBox) << ret << Qt::KeyboardModifiers(Qt::AltModifier)
            << QStringList{} << "A01" << pw << int(PasswordBox);
        QTest::newRow("Enter of the keypad") << ""
                                             << "A01" << pw << int(JobNoBox) << int(Qt::Key_Enter)
                                             << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                             << QStringList{} << "A01" << pw << int(PasswordBox);
        QTest::newRow("Ctrl+Shift+Enter, empty")
            << ""
            << "" << pw << int(JobNoBox) << ret
            << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)
            << QStringList{"用户名不能为空!"} << "" << pw << int(JobNoBox);

        // Password step.
        QTest::newRow("wrong password")
            << ""
            << "A01"
            << "Wrong" << int(PasswordBox) << ret << none << QStringList{"口令不正确!"} << "A01"
            << "" << int(PasswordBox);
        QTest::newRow("password in other case")
            << ""
            << "A01"
            << "secret" << int(PasswordBox) << ret << none << QStringList{"口令不正确!"} << "A01"
            << "" << int(PasswordBox);
        QTest::newRow("password with a trailing blank")
            << ""
            << "A01"
            << "Secret " << int(PasswordBox) << ret << none << QStringList{"口令不正确!"} << "A01"
            << "" << int(PasswordBox);
        QTest::newRow("empty password box, password stored")
            << ""
            << "A01"
            << "" << int(PasswordBox) << ret << none << QStringList{"口令不正确!"} << "A01"
            << "" << int(PasswordBox);
        QTest::newRow("no password stored, one typed")
            << ""
            << "b02"
            << "x" << int(PasswordBox) << ret << none << QStringList{"口令不正确!"} << "b02"
            << "" << int(PasswordBox);
        QTest::newRow("stored value that is no hash")
            << ""
            << "C03"
            << "plain" << int(PasswordBox) << ret << none << QStringList{"口令不正确!"} << "C03"
            << "" << int(PasswordBox);
        QTest::newRow("password step, empty job number")
            << ""
            << ""
            << "Secret" << int(PasswordBox) << ret << none << QStringList{"编号不正确!"} << ""
            << "" << int(JobNoBox);
        QTest::newRow("password step, unknown job number")
            << ""
            << "X99"
            << "Secret" << int(PasswordBox) << ret << none << QStringList{"编号不正确!"} << ""
            << "" << int(JobNoBox);
        QTest::newRow("job number changed after its step")
            << "A01"
            << "X99"
            << "Secret" << int(PasswordBox) << ret << none << QStringList{"编号不正确!"} << ""
            << "" << int(JobNoBox);
        QTest::newRow("changed to another operator's number")
            << "A01"
            << "B02"
            << "" << int(PasswordBox) << ret << none << QStringList{} << ""
            << "" << 0;
        QTest::newRow("signed in without the job-number step")
            << ""
            << "a01"
            << "Secret" << int(PasswordBox) << ret << none << QStringList{} << ""
            << "" << 0;
        QTest::newRow("no password stored, box empty")
            << ""
            << "B02"
            << "" << int(PasswordBox) << ret << none << QStringList{} << ""
            << "" << 0;
        QTest::newRow("Alt+Enter signs in")
            << "A01"
            << "A01"
            << "Secret" << int(PasswordBox) << ret << Qt::KeyboardModifiers(Qt::AltModifier)
            << QStringList{} << ""
            << "" << 0;
    }

    void enterSteps() {
        QFETCH(QString, firstStepJobNo);
        QFETCH(QString, jobNo);
        QFETCH(QString, password);
        QFETCH(int, enterIn);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QStringList, messages);
        QFETCH(QString, jobNoAfter);
        QFETCH(QString, passwordAfter);
        QFETCH(int, focusAfter);

        if (!firstStepJobNo.isEmpty()) {
            Shell::Enter(Form1->Edit1, firstStepJobNo);
            QCOMPARE(shell->boxes.Count(), 0);
        }
        const QString nameBefore = Form1->UserName;
        Form1->Edit1->setText(jobNo);
        Form1->Edit2->setText(password);
        BoxOf(enterIn)->setFocus();
        QTest::keyClick(BoxOf(enterIn), Qt::Key(key), modifiers);

        QCOMPARE(shell->boxes.Texts(), messages);
        for (const RecordedMessageBox &box : shell->boxes.Boxes()) {
            QCOMPARE(box.icon, QMessageBox::NoIcon);
            QCOMPARE(box.buttons, QStringList{"确定"});
        }
        QCOMPARE(Form1->Edit1->text(), jobNoAfter);
        QCOMPARE(Form1->Edit2->text(), passwordAfter);
        // The password box had the focus when a sign-in hid the window.
        QCOMPARE(Form1->focusWidget(), BoxOf(focusAfter ? focusAfter : int(PasswordBox)));
        const bool signedIn = focusAfter == 0;
        QCOMPARE(Form1->isVisible(), !signedIn);
        QCOMPARE(Form2->isVisible(), signedIn);
        if (!signedIn)
            QCOMPARE(Form1->UserName, nameBefore); // a failed attempt keeps the details
    }

    void signInCopiesTheOperatorsDetails_data() {
        QTest::addColumn<QString>("jobNo");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("details");
        QTest::newRow("password") << "A01"
                                  << "Secret" << QStringList{"张三", "L1", "经理"};
        QTest::newRow("no password") << "b02"
                                     << "" << QStringList{"李四", "L2", "职员"};
        QTest::newRow("blanks as the job number") << "  "
                                                  << "blank" << QStringList{"王五", "L3", "临时"};
    }
    void signInCopiesTheOperatorsDetails() {
        QFETCH(QString, jobNo);
        QFETCH(QString, password);
        QFETCH(QStringList, details);
        Shell::SignIn(jobNo, password);
        QCOMPARE(shell->boxes.Count(), 0);
        QCOMPARE((QStringList{Form1->UserName, Form1->UserLevelNo, Form1->UserLevelName}), details);
    }

    void keysOtherThanEnterReachTheBox() {
        QTest::keyClicks(Form1->Edit1, "a0");
        QTest::keyClick(Form1->Edit1, Qt::Key_Escape);
        QTest::keyClicks(Form1->Edit2, "pw");
        QCOMPARE(Form1->Edit1->text(), QStringLiteral("a0"));
        QCOMPARE(Form1->Edit2->text(), QStringLiteral("pw"));
        QCOMPARE(shell->boxes.Count(), 0);
        QVERIFY(!Application->Terminated()); // Esc presses no button
    }

    void repeatedWrongPasswordsAreAnsweredEachTime() {
        Form1->Edit1->setText("A01");
        for (int attempt = 0; attempt < 3; ++attempt)
            Shell::Enter(Form1->Edit2, "nope");
        QCOMPARE(shell->boxes.Texts(), QStringList(3, "口令不正确!"));
        Shell::Enter(Form1->Edit2, "Secret");
        QVERIFY(Form2->isVisible());
    }

    void eachLookupSeesTheRowsStoredNow() {
        Shell::Enter(Form1->Edit1, "A01"); // opens the lookup on the row once
        QCOMPARE(shell->boxes.Count(), 0);

        // Another table object on the personnel table deletes that operator and adds one.
        TTable other("Table3");
        other.SetDatabaseName(DataDirectory());
        other.SetTableName("人员.db");
        other.Open();
        QVERIFY(other.Locate(Col::JobNo, "A01", loCaseInsensitive));
        other.Delete();
        other.Insert();
        other.FieldByName(Col::JobNo).SetAsString("N9");
        other.FieldByName(Col::Password).SetAsString("");
        other.FieldByName(Col::Name).SetAsString("新人");
        other.Post();

        Shell::Enter(Form1->Edit2, "Secret");
        QCOMPARE(shell->boxes.Texts(), QStringList{"编号不正确!"});
        Shell::Enter(Form1->Edit1, "A01");
        QCOMPARE(shell->boxes.Texts(), (QStringList{"编号不正确!", "无此工号!"}));
        Shell::SignIn("n9", "");
        QCOMPARE(Form1->UserName, QStringLiteral("新人"));
    }

    void missingPersonnelTableAtActivation() {
        // The window becomes active again with the file gone.
        Form1->Table1->Close();
        shell->data->RemoveTable(PersonnelTable());
        Form2->Show();
        Form2->Hide(); // the login window takes over: its step fails
        QCOMPARE(shell->boxes.Count(), 1);
        QCOMPARE(shell->boxes.Last().icon, QMessageBox::Critical);
        QVERIFY(shell->boxes.Last().text.contains("人员.db"));
        QVERIFY(Form1->isVisible());
        QVERIFY(!Form1->Table1->Active());
        shell->boxes.Clear();

        // The steps that need the table end in its error; the empty-box check does not.
        Shell::Enter(Form1->Edit1, "");
        Shell::Enter(Form1->Edit1, "A01");
        Form1->Edit2->setText("Secret");
        QTest::keyClick(Form1->Edit2, Qt::Key_Return);
        const QString closed = "Table1: 无法在关闭的数据集上执行该操作.";
        QCOMPARE(shell->boxes.Texts(), (QStringList{"用户名不能为空!", closed, closed}));
        // Boxes and focus stay as they were when the lookup failed.
        QCOMPARE(Form1->Edit1->text(), QStringLiteral("A01"));
        QCOMPARE(Form1->Edit2->text(), QStringLiteral("Secret"));

        // The next activation tries again and finds the table back.
        CreateTableFile(shell->data->Path(), PersonnelTable());
        shell->data->AddOperator("A01", "Secret", "张三", "L1", "经理");
        Form2->Show();
        Form2->Hide();
        QVERIFY(Form1->Table1->Active());
        shell->boxes.Clear();
        Shell::SignIn("A01", "Secret");
        QCOMPARE(shell->boxes.Count(), 0);
        QVERIFY(Form2->isVisible());
    }

    void missingColumnEndsTheStep_data() {
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("said");
        // The password step reads "口令" first, then the operator's details.
        QTest::newRow("口令") << "编号 VARCHAR(10), 姓名 VARCHAR(20), 密级编号 VARCHAR(10), "
                                 "密级名称 VARCHAR(20)"
                              << "Table1: 未发现字段 '口令'";
        QTest::newRow("密级名称") << "编号 VARCHAR(10), 口令 VARCHAR(128), 姓名 VARCHAR(20), "
                                     "密级编号 VARCHAR(10)"
                                  << "Table1: 未发现字段 '密级名称'";
    }
    void missingColumnEndsTheStep() {
        QFETCH(QString, columns);
        QFETCH(QString, said);
        // A personnel table without one of the columns the sign-in reads: it stops there.
        Form1->Table1->Close();
        shell->data->Exec("人员.db", "DROP TABLE 人员");
        shell->data->Exec("人员.db", "CREATE TABLE 人员 (" + columns + ")");
        shell->data->Exec("人员.db", "INSERT INTO 人员 (编号, 姓名) VALUES ('X1', '孙七')");
        Form1->FormActivate(Form1);
        Form1->UserName = "before";
        Shell::SignIn("X1", "");
        // The error names the login window's table object and the missing column.
        QCOMPARE(shell->boxes.Count(), 1);
        QCOMPARE(shell->boxes.Last().icon, QMessageBox::Critical);
        QCOMPARE(shell->boxes.Last().text, said);
        // Nothing of the operator is kept by a sign-in that did not complete.
        QCOMPARE(Form1->UserName, QStringLiteral("before"));
        QVERIFY(Form1->isVisible());
        QVERIFY(!Form2->isVisible());
    }
};

QTEST_MAIN(TestLogin)
#include "test_login.moc"
