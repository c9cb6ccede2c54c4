// The login window on the accounts: the limit on failed sign-ins with its messages, boxes
// and focus, kept in the personnel table's account state; and the account that must
// choose a new password before the main window shows.
#include "AccountStateFixture.h"

#include "NewPassword.h"
#include "SignInLimit.h"

#include <QPushButton>

namespace {
TNewPasswordForm *NewPassword() {
    return FormWhenNeeded(NewPasswordForm);
}

// The password step as an operator takes it; `steps` are played in the new-password
// window should it open (it is cancelled after them if still open). False when it did
// not open.
bool SignInThrough(
    const QString &jobNo, const QString &password, const std::function<void()> &steps = [] {}) {
    struct Watch {
        bool opened = false;
        bool done = false;
        std::function<void()> steps;
    };
    const auto watch = std::make_shared<Watch>(Watch{false, false, steps});
    // Looks again while the sign-in runs: a message box's loop may come first.
    struct Look {
        std::shared_ptr<Watch> watch;
        void operator()() const {
            if (watch->done)
                return;
            if (!NewPassword()->isVisible()) {
                QTimer::singleShot(10, NewPassword(), *this);
                return;
            }
            watch->opened = true;
            watch->steps();
            if (NewPassword()->isVisible())
                NewPassword()->Button2->click();
        }
    };
    QTimer::singleShot(0, NewPassword(), Look{watch});
    Shell::SignIn(jobNo, password);
    watch->done = true;
    return watch->opened;
}

void SignOut() {
    Form2->N19->trigger();
    QVERIFY(Form1->isVisible());
}
} // namespace

class TestLoginAccounts : public QObject {
    Q_OBJECT
    std::unique_ptr<Shell> shell;
    std::unique_ptr<AccountTables> tables;
    QString hash; // of AccountTables::kPassword, made once: each hash takes a noticeable time

    void ExpectSignedOut(const QString &jobNoBox) {
        QVERIFY(Form1->isVisible());
        QVERIFY(!Form2->isVisible());
        QCOMPARE(Form1->Edit1->text(), jobNoBox);
        QCOMPARE(Form1->Edit2->text(), QString());
    }

private slots:
    void initTestCase() {
        shell = std::make_unique<Shell>();
        tables = std::make_unique<AccountTables>(*shell);
        hash = HashPassword(AccountTables::kPassword);
    }
    void cleanupTestCase() {
        tables.reset();
        shell.reset();
    }
    void init() {
        shell->Reset();
        tables->Make(hash);
        Form1->UserName = QStringLiteral("before");
    }

    // The stored count and wait decide before the password is checked: a refused attempt
    // leaves them as they were, a wrong password counts, a success clears them.
    void limit_data() {
        QTest::addColumn<int>("failures");
        QTest::addColumn<QVariant>("waitMs"); // from now; null: none stored
        QTest::addColumn<bool>("right");      // the right password typed
        QTest::addColumn<QString>("message"); // empty: signed in
        QTest::addColumn<int>("failuresAfter");
        QTest::addColumn<bool>("waitAfter");
        const QString wrong = QStringLiteral("口令不正确!");
        const QString locked = SignInLimit::LockedMessage();
        const QVariant none;
        QTest::newRow("none, right") << 0 << none << true << QString() << 0 << false;
        QTest::newRow("four, right: cleared") << 4 << none << true << QString() << 0 << false;
        QTest::newRow("four, wrong: the fifth starts the wait")
            << 4 << none << false << wrong << 5 << true;
        QTest::newRow("wait over, right: cleared")
            << 5 << QVariant(-1000) << true << QString() << 0 << false;
        QTest::newRow("wait over, wrong: counted")
            << 5 << QVariant(-1000) << false << wrong << 6 << true;
        QTest::newRow("waiting, right: refused unchecked")
            << 5 << QVariant(30000) << true << SignInLimit::ThrottledMessage(30) << 5 << true;
        QTest::newRow("waiting, seconds rounded up")
            << 7 << QVariant(90500) << false << SignInLimit::ThrottledMessage(91) << 7 << true;
        QTest::newRow("nineteen, wrong: the twentieth")
            << 19 << QVariant(-1000) << false << wrong << 20 << true;
        QTest::newRow("locked, right") << 20 << none << true << locked << 20 << false;
        QTest::newRow("locked, wait over") << 25 << QVariant(-1000) << true << locked << 25 << true;
    }
    void limit() {
        QFETCH(int, failures);
        QFETCH(QVariant, waitMs);
        QFETCH(bool, right);
        QFETCH(QString, message);
        QFETCH(int, failuresAfter);
        QFETCH(bool, waitAfter);
        tables->SetLimit(failures, waitMs);
        const StoredAccount before = tables->Stored();

        // The job number in other letter case, as an operator may type it.
        Shell::SignIn(QStringLiteral("a001"), right ? AccountTables::kPassword : "Wrong-Pass");

        QCOMPARE(shell->boxes.Texts(), message.isEmpty() ? QStringList() : QStringList{message});
        const StoredAccount after = tables->Stored();
        QCOMPARE(after.failures, failuresAfter);
        QCOMPARE(!after.waitUntil.isEmpty(), waitAfter);
        if (failuresAfter == failures)
            QCOMPARE(after.waitUntil, before.waitUntil);
        if (message.isEmpty()) {
            QVERIFY(Form2->isVisible());
            QCOMPARE(Form1->UserJobNo, AccountTables::kJobNo); // as stored
            QCOMPARE(Form1->UserName, QStringLiteral("张三"));
            QVERIFY(!after.lastSignIn.isEmpty());
        } else {
            // Like a wrong password: the number kept, the password box emptied and focused.
            for (const RecordedMessageBox &box : shell->boxes.Boxes())
                QCOMPARE(box.icon, QMessageBox::NoIcon);
            ExpectSignedOut(QStringLiteral("a001"));
            QCOMPARE(Form1->focusWidget(), Form1->Edit2);
            QCOMPARE(Form1->UserName, QStringLiteral("before"));
            QVERIFY(after.lastSignIn.isEmpty());
        }
    }

    // Five wrong passwords in a row: the fifth is still told so, the sixth attempt is
    // refused unchecked even with the right password.
    void fifthFailureMakesTheNextAttemptWait() {
        Shell::Enter(Form1->Edit1, AccountTables::kJobNo);
        for (int attempt = 0; attempt < SignInLimit::FreeFailures; ++attempt)
            Shell::Enter(Form1->Edit2, QStringLiteral("Wrong-%1").arg(attempt));
        Shell::Enter(Form1->Edit2, AccountTables::kPassword);
        QStringList expected(SignInLimit::FreeFailures, QStringLiteral("口令不正确!"));
        expected << SignInLimit::ThrottledMessage(SignInLimit::FirstWaitSeconds);
        QCOMPARE(shell->boxes.Texts(), expected);
        QVERIFY(!Form2->isVisible());
        QCOMPARE(tables->Stored().failures, SignInLimit::FreeFailures);
    }

    // The forced change stored: the main window shows, the flag is cleared, and the new
    // password is the one that signs in next time, without the window.
    void mustChangeStored() {
        tables->SetMustChange(true);
        tables->SetLimit(3, QVariant());
        const bool opened = SignInThrough(QStringLiteral("a001"), AccountTables::kPassword, [&] {
            QCOMPARE(NewPassword()->windowTitle(), QStringLiteral("请设置新口令"));
            QVERIFY(!Form2->isVisible());
            NewPassword()->Edit1->setText(kStrong);
            NewPassword()->Edit2->setText(kStrong);
            QTest::keyClick(NewPassword()->Edit2, Qt::Key_Return);
            QVERIFY(!NewPassword()->isVisible());
        });
        QVERIFY(opened);
        QCOMPARE(shell->boxes.Texts(), QStringList{QStringLiteral("口令已修改。")});
        QVERIFY(Form2->isVisible());
        QVERIFY(!Form1->isVisible());
        QCOMPARE(Form1->UserJobNo, AccountTables::kJobNo);
        QCOMPARE(Form1->UserName, QStringLiteral("张三"));
        const StoredAccount stored = tables->Stored();
        QVERIFY(VerifyPassword(stored.hash, kStrong));
        QVERIFY(!stored.mustChange);
        QCOMPARE(stored.failures, 0); // the sign-in itself succeeded

        SignOut();
        shell->boxes.Clear();
        QVERIFY(!SignInThrough(AccountTables::kJobNo, AccountTables::kPassword));
        QCOMPARE(shell->boxes.Texts(), QStringList{QStringLiteral("口令不正确!")});
        shell->boxes.Clear();
        QVERIFY(!SignInThrough(AccountTables::kJobNo, kStrong));
        QCOMPARE(shell->boxes.Count(), 0);
        QVERIFY(Form2->isVisible());
    }

    // 取消, the close box, or a change made elsewhere since the sign-in: not let in; the
    // login window as at start-up, the stored password and the flag as they were.
    void mustChangeNotStored_data() {
        QTest::addColumn<int>("how");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("storedPassword");
        QTest::newRow("取消") << 0 << QStringList() << AccountTables::kPassword;
        QTest::newRow("close box") << 1 << QStringList() << AccountTables::kPassword;
        QTest::newRow("changed elsewhere meanwhile")
            << 2 << QStringList{TPasswordForm::ChangedMeanwhileMessage}
            << QStringLiteral("Elsewhere-7x");
    }
    void mustChangeNotStored() {
        QFETCH(int, how);
        QFETCH(QStringList, messages);
        QFETCH(QString, storedPassword);
        tables->SetMustChange(true);
        Form1->UserJobNo = QStringLiteral("before");
        const bool opened = SignInThrough(AccountTables::kJobNo, AccountTables::kPassword, [&] {
            NewPassword()->Edit1->setText(kStrong);
            NewPassword()->Edit2->setText(kStrong);
            if (how == 0) {
                NewPassword()->Button2->click();
            } else if (how == 1) {
                NewPassword()->close();
            } else {
                tables->StoreElsewhere(storedPassword);
                NewPassword()->Button1->click();
            }
            QVERIFY(!NewPassword()->isVisible());
        });
        QVERIFY(opened);
        QCOMPARE(shell->boxes.Texts(), messages);
        ExpectSignedOut(QString());
        QCOMPARE(Form1->focusWidget(), Form1->Edit1);
        QCOMPARE(Application->ActiveForm(), Form1);
        QCOMPARE((QStringList{Form1->UserJobNo, Form1->UserName}),
                 (QStringList{"before", "before"}));
        const StoredAccount stored = tables->Stored();
        QVERIFY(VerifyPassword(stored.hash, storedPassword));
        QVERIFY(stored.mustChange);

        // The next sign-in asks again.
        shell->boxes.Clear();
        QVERIFY(SignInThrough(AccountTables::kJobNo, storedPassword));
        ExpectSignedOut(QString());
    }

    // A wrong password of a flagged account never opens the window.
    void mustChangeWrongPassword() {
        tables->SetMustChange(true);
        QVERIFY(!SignInThrough(AccountTables::kJobNo, QStringLiteral("Wrong-Pass")));
        QCOMPARE(shell->boxes.Texts(), QStringList{QStringLiteral("口令不正确!")});
        QCOMPARE(tables->Stored().failures, 1);
    }
};

QTEST_MAIN(TestLoginAccounts)
#include "test_login_accounts.moc"
