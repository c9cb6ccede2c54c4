// The login window on a server that checks passwords itself: both Enter steps ask the
// server's functions, with the messages, boxes and focus of the files, and signing out at
// the main window ends the session there. Runs on the test cluster
// (RENSHI_TEST_STORE=api); skipped elsewhere.
#include "OperatorsFixture.h"

#include "../data/TableFixture.h"
#include "Accounts.h"
#include "DataDirectory.h"
#include "Exceptions.h"
#include "Journal.h"
#include "Password.h"
#include "Schema.h"

namespace {
namespace api = fixture::server::api;
} // namespace

class TestLoginServer : public QObject {
    Q_OBJECT
    std::unique_ptr<Shell> shell;
    std::unique_ptr<QTemporaryDir> dir;

private slots:
    void initTestCase() {
        if (!fixture::OnApi())
            QSKIP("runs on the test cluster only (RENSHI_TEST_STORE=api)");
        shell = std::make_unique<Shell>();
    }
    void cleanupTestCase() {
        SetDataDirectoryForTesting(QString());
        shell.reset();
    }
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        for (const TableDef &def : AllTables())
            fixture::CreateTable(dir->path(), def);
        fixture::Exec(dir->filePath(QStringLiteral("权限.db")),
                      QStringLiteral("INSERT INTO 权限 (权限编号, 人事档案, 报表打印, 工资管理, "
                                     "系统维护, 信息查询, 人员管理) VALUES ('%1', TRUE, TRUE, "
                                     "FALSE, TRUE, TRUE, TRUE);")
                          .arg(api::kLevel));
        // Nobody signed in, as at the program's start.
        EndSessions();
        for (TTable *table : {Form1->Table1, Form3->Table1, Form3->Table2, Form3->Table3})
            table->Close();
        SetDataDirectoryForTesting(dir->path() + QLatin1Char('/'));
        Form2->Hide();
        Form1->Edit1->clear();
        Form1->Edit2->clear();
        Form1->Show();
        Form1->FormActivate(Form1);
        shell->boxes.Clear();
    }

    // Each step's answer from the server, with what the files' window does with it.
    void stepsAskTheServer_data() {
        QTest::addColumn<QString>("jobNo");
        QTest::addColumn<QString>("password"); // empty: only the job-number step
        QTest::addColumn<QString>("box");      // empty: none
        QTest::addColumn<QString>("jobNoLeft");
        QTest::addColumn<QString>("passwordLeft");
        QTest::newRow("unknown job number")
            << "nobody" << QString() << "无此工号!" << QString() << QString();
        QTest::newRow("known job number, other letter case")
            << api::kOperator.toUpper() << QString() << QString() << api::kOperator.toUpper()
            << QString();
        QTest::newRow("wrong password") << api::kOperator << "wrong"
                                        << "口令不正确!" << api::kOperator << QString();
        QTest::newRow("the number unknown at the password step")
            << "nobody" << api::kPassword << "编号不正确!" << QString() << QString();
    }
    void stepsAskTheServer() {
        QFETCH(QString, jobNo);
        QFETCH(QString, password);
        QFETCH(QString, box);
        QFETCH(QString, jobNoLeft);
        QFETCH(QString, passwordLeft);
        if (password.isEmpty()) {
            Shell::Enter(Form1->Edit1, jobNo);
        } else {
            Form1->Edit1->setText(jobNo);
            Shell::Enter(Form1->Edit2, password);
        }
        QCOMPARE(shell->boxes.Texts(), box.isEmpty() ? QStringList() : QStringList{box});
        QCOMPARE(Form1->Edit1->text(), jobNoLeft);
        QCOMPARE(Form1->Edit2->text(), passwordLeft);
        QVERIFY(!Form2->isVisible());
    }

    // Signed in: the main window shows what the server answered; signed out there, the
    // session on the server is over and a table read says so.
    void signInAndOut() {
        Shell::SignIn(api::kOperator, api::kPassword);
        QCOMPARE(shell->boxes.Texts(), QStringList());
        QVERIFY(Form2->isVisible());
        QCOMPARE(Form1->UserName, api::kOperatorName);
        QCOMPARE(Form1->UserLevelNo, api::kLevel);
        QVERIFY(VisibleMenuTitles().contains(QStringLiteral("系统维护")));
        QVERIFY(!VisibleMenuTitles().contains(QStringLiteral("工资管理")));

        Form2->Close();
        QVERIFY(Form1->isVisible());
        TTable people(QStringLiteral("Table1"));
        people.SetDatabaseName(DataDirectory());
        people.SetTableName(QStringLiteral("人员"));
        people.Open();
        try {
            people.Locate(Col::JobNo, QStringLiteral("x"), loCaseInsensitive);
            QFAIL("a lookup went through after the sign-out");
        } catch (const EDatabaseError &e) {
            QVERIFY2(e.Message().contains(QStringLiteral("登录已失效")), qPrintable(e.Message()));
        }
    }

    // 工号管理 on a desk: the server marks the passwords that are set, so that an account
    // without one shows as such.
    void operatorsShowAnAccountWithoutAPassword() {
        fixture::Exec(
            dir->filePath(QStringLiteral("人员.db")),
            QStringLiteral("INSERT INTO 人员 (编号, 口令, 姓名, 密级编号, 密级名称) VALUES "
                           "('hashed', '%1', '甲', 'L1', '一级'), "
                           "('empty', '', '乙', 'L1', '一级'), "
                           "('none', NULL, '丙', 'L1', '一级');")
                .arg(HashPassword(QStringLiteral("Geheim-42"))));
        Shell::SignIn(api::kOperator, api::kPassword);
        QVERIFY2(Form2->isVisible(), qPrintable(shell->boxes.Texts().join(" / ")));
        Form2->N15->trigger();
        QVERIFY(OperatorsForm && OperatorsForm->isVisible());
        QCOMPARE(GridRows(), (QStringList{"hashed|甲|一级|正常|", "empty|乙|一级|无口令|",
                                          "none|丙|一级|无口令|"}));
        Form2->Close();
        QVERIFY(!OperatorsForm->isVisible());
    }

    // A journal that cannot take the sign-in's row: the sign-in stands, and the window
    // says why once.
    void aSignInTheJournalCannotRecordGoesAhead() {
        fixture::CreateTable(dir->path(), JournalTable());
        fixture::Exec(
            dir->filePath(QStringLiteral("日志.db")),
            QStringLiteral("ALTER TABLE 日志 ADD CONSTRAINT 不收 CHECK (false) NOT VALID;"));
        Shell::SignIn(api::kOperator, api::kPassword);
        QVERIFY(Form2->isVisible());
        const QStringList boxes = shell->boxes.Texts();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().contains(QStringLiteral("日志")), qPrintable(boxes.first()));
        Form2->Close();
    }
};

QTEST_MAIN(TestLoginServer)
#include "test_login_server.moc"
