// The account book of a data directory on a server that keeps the accounts itself: the
// sign-in's limit, the forced change and 修改密码, and 工号管理's actions with their refusals,
// all through the server's functions as a desk whose role may do nothing else. Runs on the
// test cluster (RENSHI_TEST_STORE=api); skipped elsewhere. The operators sign in through
// the fixture's accounts schema, shared by the test programs: each case leaves it as it
// found it, its own operator signed in.
#include "../data/TableFixture.h"
#include "AccountBook.h"
#include "DataStore.h"
#include "Exceptions.h"
#include "Schema.h"
#include "ServerApi.h"
#include "SqlText.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using Status = SignInOutcome::Status;

namespace {
namespace api = fixture::server::api;
const QString kNew = QStringLiteral("Fresh-Pass-42");
const QString kNewcomer = QStringLiteral("BuchNeu");
} // namespace

class TestServerAccountBook : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> temp;
    QString dir;

    std::unique_ptr<AccountBook> Book() { return AccountBookAt(dir); }
    // The fixture's operator signed in again, after a case signed another one in.
    void SignTesterIn() {
        QCOMPARE(Book()->SignIn(api::kOperator, api::kPassword).status, Status::SignedIn);
    }
    QString RefusalOf(const std::function<void()> &action) {
        try {
            action();
        } catch (const AccountRefusal &refusal) {
            return refusal.Message();
        }
        return QString();
    }

private slots:
    void initTestCase() {
        if (!fixture::OnApi())
            QSKIP("runs on the test cluster only (RENSHI_TEST_STORE=api)");
    }
    void init() {
        temp = std::make_unique<QTemporaryDir>();
        dir = temp->path() + QLatin1Char('/');
        for (const TableDef &def : AllTables())
            fixture::CreateTable(dir, def);
    }
    void cleanup() {
        SignTesterIn();
        try {
            Book()->DeleteOperator(kNewcomer, api::kOperator);
        } catch (const AccountRefusal &) {
            // not made by this case
        }
        EndSessions();
        temp.reset();
    }

    void theServerKeepsTheState() { QVERIFY(Book()->HasAccountState()); }

    // A new operator: the one-time password signs in and must be changed; failures wait
    // and count on the server; the administrator's unlock and reset start afresh.
    void anOperatorsAccount() {
        std::unique_ptr<AccountBook> book = Book();
        const QString oneTime = book->AddOperator(
            {kNewcomer, QStringLiteral("新人"), QStringLiteral("B1"), QStringLiteral("职员")});
        QVERIFY(!oneTime.isEmpty());
        for (int failure = 1; failure <= 5; ++failure)
            QCOMPARE(book->SignIn(QStringLiteral("buchneu"), QStringLiteral("falsch")).status,
                     Status::WrongPassword);
        const SignInOutcome waiting = book->SignIn(QStringLiteral("buchneu"), oneTime);
        QCOMPARE(waiting.status, Status::Throttled);
        QVERIFY2(waiting.secondsLeft >= 1 && waiting.secondsLeft <= 30,
                 qPrintable(QString::number(waiting.secondsLeft)));
        book->Unlock(QStringLiteral("BUCHNEU")); // the tester's session still holds

        const SignInOutcome first = book->SignIn(QStringLiteral("buchneu"), oneTime);
        QCOMPARE(first.status, Status::SignedIn);
        QVERIFY(first.mustChange);
        QCOMPARE(first.jobNumber, kNewcomer);
        // The forced change compares against the value the sign-in matched.
        std::unique_ptr<PasswordChanger> changer = book->ChangerFor(kNewcomer);
        QCOMPARE(changer->StorePassword(oneTime), PasswordChanger::Outcome::SameAsOld);
        QCOMPARE(changer->StorePassword(kNew), PasswordChanger::Outcome::Changed);
        const SignInOutcome again = book->SignIn(kNewcomer, kNew);
        QCOMPARE(again.status, Status::SignedIn);
        QVERIFY(!again.mustChange);
        // Signed in without the right of system maintenance, 工号管理's actions are refused.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, book->Unlock(kNewcomer));

        SignTesterIn();
        // The one-time password is made for the operator as the tables show it: on a real
        // server the tables schema is the accounts schema; here it holds its own rows.
        fixture::Exec(
            dir + QStringLiteral("人员.db"),
            QStringLiteral("INSERT INTO 人员 (编号, 姓名) VALUES ('%1', '新人')").arg(kNewcomer));
        const QString reset = book->ResetPassword(kNewcomer);
        QVERIFY(reset != oneTime);
        const SignInOutcome afterReset = book->SignIn(kNewcomer, reset);
        QCOMPARE(afterReset.status, Status::SignedIn);
        QVERIFY(afterReset.mustChange);
    }

    // 修改密码 of the signed-in operator: the old password checked by the server, a wrong
    // one counted, and the store a compare-and-set.
    void ownPasswordChange() {
        std::unique_ptr<AccountBook> book = Book();
        std::unique_ptr<PasswordChanger> first = book->ChangerFor(api::kOperator);
        std::unique_ptr<PasswordChanger> second = book->ChangerFor(api::kOperator);
        QVERIFY_THROWS_EXCEPTION(Exception, first->StorePassword(kNew));
        QVERIFY(!first->PasswordMatches(QStringLiteral("falsch")));
        QVERIFY(!first->LimitRefusal());
        QVERIFY(first->PasswordMatches(api::kPassword));
        QVERIFY(second->PasswordMatches(api::kPassword));
        QCOMPARE(first->StorePassword(api::kPassword), PasswordChanger::Outcome::SameAsOld);
        QCOMPARE(first->StorePassword(kNew), PasswordChanger::Outcome::Changed);
        QCOMPARE(second->StorePassword(QStringLiteral("Other-Pass-5")),
                 PasswordChanger::Outcome::ChangedMeanwhile);
        // Back to the fixture's password, the value matched now being the new one.
        QCOMPARE(first->StorePassword(api::kPassword), PasswordChanger::Outcome::Changed);
    }

    // A server an earlier version made has sign_in alone: the desk signs in with it, and
    // the book offers nothing of the account state there.
    void anEarlierServer() {
        const QByteArray api =
            QuotedIdentifier(postgres::ApiSchemaOf(fixture::server::SchemaOf(dir)));
        // Hidden while the case runs; this directory's own session found them already.
        auto rename = [&](const QByteArray &from, const QByteArray &arguments,
                          const QByteArray &to) {
            PGconn *conn = fixture::server::Connect();
            fixture::server::Run(conn, "ALTER FUNCTION " + api + '.' + from + arguments +
                                           " RENAME TO " + to);
            PQfinish(conn);
        };
        rename("sign_in_at", "(text, text, text)", "sign_in_at_hidden");
        rename("sign_in_as", "(text, text, text, text)", "sign_in_as_hidden");
        const auto restore = qScopeGuard([&] {
            rename("sign_in_at_hidden", "(text, text, text)", "sign_in_at");
            rename("sign_in_as_hidden", "(text, text, text, text)", "sign_in_as");
        });
        // Another directory on the same schema: a connection of its own, asked afresh.
        QTemporaryDir earlier;
        QVERIFY(QFile::copy(dir + kServerFileName, earlier.filePath(kServerFileName)));
        const QString earlierDir = earlier.path() + QLatin1Char('/');
        std::unique_ptr<AccountBook> book = AccountBookAt(earlierDir);
        const SignInOutcome outcome = book->SignIn(api::kOperator, api::kPassword);
        QCOMPARE(outcome.status, Status::SignedIn);
        QCOMPARE(outcome.name, api::kOperatorName);
        QVERIFY(!outcome.mustChange);
        QCOMPARE(book->SignIn(api::kOperator, QStringLiteral("falsch")).status,
                 Status::WrongPassword);
        QVERIFY(!book->HasAccountState());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, book->Unlock(api::kOperator));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, book->ChangerFor(api::kOperator));
    }

    void refusals_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::newRow("add a number that exists") << "add TESTER"
                                                  << "工号已存在!";
        QTest::newRow("add an empty number") << "add  "
                                             << "工号不能为空!";
        QTest::newRow("add a number too long") << "add ABCDEFGHIJK"
                                               << "工号太长，最多 10 个字节!";
        QTest::newRow("add a control character") << "add a\tb"
                                                 << "工号含有不能保存的字符!";
        QTest::newRow("update with a control character") << "update a\tb"
                                                         << "姓名含有不能保存的字符!";
        QTest::newRow("delete one's own") << "delete Tester"
                                          << "不能删除自己的工号!";
        QTest::newRow("update the last who may maintain") << "update tester"
                                                          << "至少要保留一个能进入系统维护的工号!";
        QTest::newRow("unlock nobody") << "unlock niemand"
                                       << "工号不存在!";
        QTest::newRow("reset nobody") << "reset niemand"
                                      << "工号不存在!";
    }
    void refusals() {
        QFETCH(QString, action);
        QFETCH(QString, message);
        std::unique_ptr<AccountBook> book = Book();
        const QString verb = action.section(u' ', 0, 0);
        const QString jobNo = action.section(u' ', 1);
        const QString refusal = RefusalOf([&] {
            if (verb == QLatin1String("add"))
                book->AddOperator({jobNo, QStringLiteral("某"), QStringLiteral("B1"), {}});
            else if (verb == QLatin1String("delete"))
                book->DeleteOperator(jobNo, api::kOperator);
            else if (verb == QLatin1String("update"))
                book->UpdateOperator(
                    jobNo.contains(u'\t')
                        ? AccountBook::OperatorRow{api::kOperator, jobNo, api::kLevel, {}}
                        : AccountBook::OperatorRow{
                              jobNo, api::kOperatorName, QStringLiteral("B1"), {}});
            else if (verb == QLatin1String("unlock"))
                book->Unlock(jobNo);
            else
                book->ResetPassword(jobNo);
        });
        QCOMPARE(refusal, message);
    }
};

QTEST_GUILESS_MAIN(TestServerAccountBook)
#include "test_server_account_book.moc"
