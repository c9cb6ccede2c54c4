// What only the store over the server's functions has: the operator's session, which
// every call takes and the server refuses once it has ended (signed out, too old, the
// connection made again), the operator's right to write the three tables, the sign-in
// through the table object, and "口令", which never leaves the server.
// Runs on the test cluster (RENSHI_TEST_STORE=api); skipped elsewhere.

#include "Accounts.h"
#include "DataStore.h"
#include "Exceptions.h"
#include "Journal.h"
#include "Schema.h"
#include "ServerApi.h"
#include "Table.h"
#include "TableFixture.h"

#include <QProcess>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <pwd.h>
#include <unistd.h>

namespace {
const QString kJobNo = QStringLiteral("编号");
const QString kName = QStringLiteral("姓名");
namespace api = fixture::server::api;

bool RunShell(const char *variable) {
    const QString command = qEnvironmentVariable(variable);
    return !command.isEmpty() &&
           QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), command}) == 0;
}

// Runs `sql` as the cluster's superuser, outside every test schema.
void AsSuperuser(const QByteArray &sql) {
    PGconn *conn = fixture::server::Connect();
    fixture::server::Run(conn, sql);
    PQfinish(conn);
}

QByteArray InAccounts(const QString &table) {
    return QuotedIdentifier(api::kAccounts) + '.' + QuotedIdentifier(table);
}

void ExpectSessionEnded(const QString &message) {
    QVERIFY2(message.contains(QStringLiteral("登录已失效")) &&
                 message.contains(fixture::server::Host()),
             qPrintable(message));
}

QString ErrorOf(const std::function<void()> &step) {
    try {
        step();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}
} // namespace

class FunctionStore : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;

    std::unique_ptr<TTable> Open(const QString &directory, const QString &name = "Table1") {
        auto t = std::make_unique<TTable>(name);
        t->SetDatabaseName(directory);
        t->SetTableName(QStringLiteral("人员"));
        t->Open();
        return t;
    }
    // A second data directory naming the same server and schema, whose service file
    // nobody has signed in with.
    std::unique_ptr<QTemporaryDir> UnsignedTwin() {
        auto twin = std::make_unique<QTemporaryDir>();
        QFile::copy(dir_->filePath(kServerFileName), twin->filePath(kServerFileName));
        return twin;
    }
    void SignInAgain() {
        QCOMPARE(SignInAt(dir_->path(), api::kOperator, api::kPassword).status,
                 SignInOutcome::Status::SignedIn);
    }

private slots:
    void initTestCase() {
        if (!fixture::OnApi())
            QSKIP("runs on the test cluster only (RENSHI_TEST_STORE=api)");
    }
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        fixture::CreateTable(dir_->path(), PersonnelTable());
        path_ = dir_->filePath(QStringLiteral("人员.db"));
        fixture::AddPeople(path_, {{"A1", "甲"}, {"A2", "乙"}});
    }

    // Each way a session ends: the next action says so in one message, the pending edit
    // stays, and after a new sign-in the same Post stores it.
    void anEndedSessionRefusesTheNextAction_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("signed out") << "signed out";
        QTest::newRow("older than ten hours") << "expired";
        QTest::newRow("connection made again") << "reconnected";
        QTest::newRow("server restarted") << "restarted";
    }
    void anEndedSessionRefusesTheNextAction() {
        QFETCH(QString, how);
        if (how == "restarted" && qEnvironmentVariableIsEmpty("RENSHI_TEST_PGSTOP"))
            QSKIP("no command to stop the test cluster (RENSHI_TEST_PGSTOP)");
        auto t = Open(dir_->path());
        t->Edit();
        t->FieldByName(kName).SetAsString(QStringLiteral("改"));
        if (how == "signed out") {
            EndSessions();
        } else if (how == "expired") {
            AsSuperuser("UPDATE " + InAccounts(QStringLiteral("会话")) +
                        " SET \"开始\" = \"开始\" - interval '10 hours 1 minute' "
                        "WHERE \"结束\" IS NULL");
        } else if (how == "reconnected") {
            AsSuperuser("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = '" +
                        api::kDesk.toUtf8() + "'");
        } else {
            QVERIFY(RunShell("RENSHI_TEST_PGSTOP"));
            QVERIFY(RunShell("RENSHI_TEST_PGSTART"));
        }
        ExpectSessionEnded(ErrorOf([&] { t->Post(); }));
        QCOMPARE(t->State(), TDataSetState::dsEdit);
        QCOMPARE(t->FieldByName(kName).AsString(), QStringLiteral("改"));
        // Nothing else goes through either, reading included.
        ExpectSessionEnded(ErrorOf([&] { t->Locate(kJobNo, QStringLiteral("A2"), {}); }));
        SignInAgain();
        t->Post();
        QCOMPARE(fixture::Column(path_, QStringLiteral("SELECT 姓名 FROM 人员 ORDER BY rowid")),
                 QStringList({"改", "乙"}));
    }

    // The login window opens its table before anyone signs in: the columns, no rows, and
    // a lookup is refused; once signed in, the same object reads the rows.
    void aTableOpenedBeforeTheSignInShowsItsRowsAfterIt() {
        const auto twin = UnsignedTwin();
        auto t = Open(twin->path());
        QCOMPARE(t->FieldCount(), PersonnelTable().columns.size());
        QCOMPARE(t->FieldByName(kJobNo).AsString(), QString());
        ExpectSessionEnded(ErrorOf([&] { t->Locate(kJobNo, QStringLiteral("A1"), {}); }));
        t->Insert();
        t->FieldByName(kJobNo).SetAsString(QStringLiteral("N1"));
        ExpectSessionEnded(ErrorOf([&] { t->Post(); }));
        QCOMPARE(t->State(), TDataSetState::dsInsert);
        t->Cancel();
        ExpectSessionEnded(ErrorOf([&] { t->CheckFile(); }));
        QCOMPARE(SignInAt(twin->path(), api::kOperator, api::kPassword).status,
                 SignInOutcome::Status::SignedIn);
        QVERIFY(t->Locate(kJobNo, QStringLiteral("a2"), loCaseInsensitive));
        QCOMPARE(t->FieldByName(kName).AsString(), QStringLiteral("乙"));
        QCOMPARE(t->RecordCount(), 2);
        t->CheckFile(); // a tool's full read
    }

    // The login window's two steps through the table object: the job number alone, then
    // number and password together, checked on the server.
    void signInThroughTheTableObject_data() {
        QTest::addColumn<QString>("jobNumber");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("status");
        using S = SignInOutcome::Status;
        QTest::newRow("signed in") << api::kOperator << api::kPassword << true << int(S::SignedIn);
        QTest::newRow("number in other letter case")
            << api::kOperator.toUpper() << api::kPassword << true << int(S::SignedIn);
        QTest::newRow("password in other letter case")
            << api::kOperator << api::kPassword.toUpper() << true << int(S::WrongPassword);
        QTest::newRow("password with a blank more")
            << api::kOperator << api::kPassword + ' ' << true << int(S::WrongPassword);
        QTest::newRow("empty password")
            << api::kOperator << QString() << true << int(S::WrongPassword);
        QTest::newRow("no such number")
            << "nobody" << api::kPassword << false << int(S::NoSuchNumber);
        QTest::newRow("SQL text") << "x' OR '1'='1" << api::kPassword << false
                                  << int(S::NoSuchNumber);
    }
    void signInThroughTheTableObject() {
        QFETCH(QString, jobNumber);
        QFETCH(QString, password);
        QFETCH(bool, exists);
        QFETCH(int, status);
        auto t = Open(dir_->path());
        QCOMPARE(JobNumberExistsAt(dir_->path(), jobNumber), exists);
        const SignInOutcome outcome = SignInAt(dir_->path(), jobNumber, password);
        QCOMPARE(int(outcome.status), status);
        const bool signedIn = outcome.status == SignInOutcome::Status::SignedIn;
        QCOMPARE(outcome.name, signedIn ? api::kOperatorName : QString());
        QCOMPARE(outcome.levelNumber, signedIn ? api::kLevel : QString());
        // A failed attempt leaves the session there was.
        QVERIFY(t->Locate(kJobNo, QStringLiteral("A2"), {}));
    }

    // The right to write the personnel, identity and permission tables holds at the
    // moment of the write: the permission row of the operator's identity, as it is then.
    void theOperatorsRightHoldsAtEachWrite_data() {
        QTest::addColumn<QString>("flag"); // 系统维护 of the operator's row, in SQL
        QTest::addColumn<bool>("allowed");
        QTest::newRow("False") << "false" << false;
        QTest::newRow("no value") << "NULL" << true;
        QTest::newRow("True") << "true" << true;
    }
    void theOperatorsRightHoldsAtEachWrite() {
        QFETCH(QString, flag);
        QFETCH(bool, allowed);
        auto t = Open(dir_->path());
        t->Edit();
        t->FieldByName(kName).SetAsString(QStringLiteral("改"));
        const QByteArray set = "UPDATE " + InAccounts(QStringLiteral("权限")) +
                               " SET \"系统维护\" = %1 WHERE \"权限编号\" = '" +
                               api::kLevel.toUtf8() + "'";
        AsSuperuser(QString::fromUtf8(set).arg(flag).toUtf8());
        const QString message = ErrorOf([&] { t->Post(); });
        AsSuperuser(QString::fromUtf8(set).arg("true").toUtf8());
        if (allowed) {
            QCOMPARE(message, QStringLiteral("<no error>"));
            return;
        }
        QVERIFY2(message.contains(QStringLiteral("没有“系统维护”权限")) &&
                     message.contains(QStringLiteral("'人员'")),
                 qPrintable(message));
        QCOMPARE(t->State(), TDataSetState::dsEdit);
        QCOMPARE(t->FieldByName(kName).AsString(), QStringLiteral("改"));
        // With the right back, the same Post goes through.
        t->Post();
        QCOMPARE(fixture::Column(path_, QStringLiteral("SELECT 姓名 FROM 人员 ORDER BY rowid")),
                 QStringList({"改", "乙"}));
    }

    // No function gives a password hash back, nor finds a row by it: "口令" reads '*'
    // where one is set and no value where it is empty, so that an account without one shows.
    void passwordsNeverLeaveTheServer() {
        fixture::Exec(path_, QStringLiteral("UPDATE 人员 SET 口令 = '$argon2id$v=19$x' "
                                            "WHERE 编号 = 'A1'; UPDATE 人员 SET 口令 = '' "
                                            "WHERE 编号 = 'A2';"));
        auto t = Open(dir_->path());
        QVERIFY(MarksPasswordsAt(dir_->path()));
        QCOMPARE(t->FieldByName(QStringLiteral("口令")).AsString(), QStringLiteral("*"));
        QCOMPARE(t->DisplayText(0, 1), QStringLiteral("*"));
        QVERIFY(t->ValueAt(1, 1).isNull());
        const QString message = ErrorOf(
            [&] { t->Locate(QStringLiteral("口令"), QStringLiteral("$argon2id$v=19$x"), {}); });
        QVERIFY2(message.contains(fixture::server::Host()) &&
                     message.contains(QStringLiteral("'人员'")),
                 qPrintable(message));
        // An edit of the other columns leaves the stored hash as it was.
        t->Edit();
        t->FieldByName(kName).SetAsString(QStringLiteral("改"));
        t->Post();
        QCOMPARE(fixture::Column(path_, QStringLiteral("SELECT 口令 FROM 人员 ORDER BY rowid")),
                 QStringList({"$argon2id$v=19$x", ""}));
    }

    // On a desk the server writes the journal: the sign-in names this workstation and its
    // system user, signing out is recorded too; reading it needs 系统维护 at that moment.
    void theServerRecordsTheDeskAndServesTheJournalToMaintenance() {
        QVERIFY(!HasJournal(dir_->path()));
        fixture::CreateTable(dir_->path(), JournalTable());
        QVERIFY(HasJournal(dir_->path()));
        // A sign-in ends the session held before, once it holds the new one.
        SignInAgain();
        EndSessions();
        SignInAgain();
        const QVector<JournalRow> rows = OpenJournal(dir_->path(), {})->Rows(0, 10, true);
        QCOMPARE(rows.size(), 4);
        QStringList events;
        for (const JournalRow &row : rows)
            events << row.event + QLatin1Char('|') + row.operatorNo + QLatin1Char('|') +
                          row.target + QLatin1Char('|') + row.details;
        const QString who = api::kOperator + QLatin1Char('|') + api::kOperator + QLatin1Char('|');
        QCOMPARE(
            events,
            (QStringList{JournalEvent::SignedIn + '|' + who, JournalEvent::SignedOut + '|' + who,
                         JournalEvent::SignedOut + '|' + who, JournalEvent::SignedIn + '|' + who}));
        for (const JournalRow &row : rows) {
            QCOMPARE(row.workstation, QSysInfo::machineHostName());
            QCOMPARE(row.systemUser, QString::fromLocal8Bit(getpwuid(geteuid())->pw_name));
        }

        const QByteArray set = "UPDATE " + InAccounts(QStringLiteral("权限")) +
                               " SET \"系统维护\" = %1 WHERE \"权限编号\" = '" +
                               api::kLevel.toUtf8() + "'";
        AsSuperuser(QString::fromUtf8(set).arg("false").toUtf8());
        const QString message = ErrorOf([&] { OpenJournal(dir_->path(), {}); });
        AsSuperuser(QString::fromUtf8(set).arg("true").toUtf8());
        QVERIFY2(message.contains(QStringLiteral("没有“系统维护”权限，不能查看")) &&
                     message.contains(fixture::server::Host()),
                 qPrintable(message));
        QCOMPARE(OpenJournal(dir_->path(), {})->Count(), 4);
    }

    // A server of the version before, without sign_in_as: the desk signs in with
    // sign_in_at, which records the workstation and no system user, and 工号管理 is not told
    // that "口令" marks the passwords that are set.
    void aServerWithoutSignInAsSignsInNamingTheWorkstation() {
        fixture::CreateTable(dir_->path(), JournalTable());
        const QByteArray api =
            QuotedIdentifier(postgres::ApiSchemaOf(fixture::server::SchemaOf(dir_->path())));
        auto rename = [&](const QByteArray &from, const QByteArray &to) {
            AsSuperuser("ALTER FUNCTION " + api + '.' + from +
                        "(text, text, text, text) RENAME TO " + to);
        };
        rename("sign_in_as", "sign_in_as_hidden");
        const auto restore = qScopeGuard([&] { rename("sign_in_as_hidden", "sign_in_as"); });
        // A directory of its own: its session asks the server afresh.
        const auto twin = UnsignedTwin();
        QCOMPARE(SignInAt(twin->path(), api::kOperator, api::kPassword).status,
                 SignInOutcome::Status::SignedIn);
        auto t = Open(twin->path());
        QVERIFY(!MarksPasswordsAt(twin->path()));
        const QStringList rows = fixture::Column(
            dir_->filePath(JournalTable().FileName()),
            QStringLiteral(
                "SELECT 事件 || '|' || 工作站 || '|' || coalesce(系统用户, '') FROM 日志 "
                "ORDER BY rowid"));
        QCOMPARE(rows, QStringList{JournalEvent::SignedIn + QLatin1Char('|') +
                                   QSysInfo::machineHostName() + QLatin1Char('|')});
    }

    // Every table object of a service file shares one connection: a second write
    // transaction while one is open is refused instead of joining it.
    void oneWriteTransactionAtATimeOnTheSharedConnection() {
        auto a = Open(dir_->path(), "Table1");
        auto b = Open(dir_->path(), "Table2");
        a->StartTransaction();
        const QString message = ErrorOf([&] { b->StartTransaction(); });
        QVERIFY2(message.contains(QStringLiteral("写事务")), qPrintable(message));
        a->Edit();
        a->FieldByName(kName).SetAsString(QStringLiteral("改"));
        a->Post();
        a->Commit();
        b->StartTransaction();
        b->Rollback();
        QCOMPARE(fixture::Column(path_, QStringLiteral("SELECT 姓名 FROM 人员 ORDER BY rowid")),
                 QStringList({"改", "乙"}));
    }
};

QTEST_GUILESS_MAIN(FunctionStore)
#include "test_function_store.moc"
