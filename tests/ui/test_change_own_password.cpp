// "修改密码" under 系统维护 and under 帮助: the signed-in operator's own password changed through
// the main window's entries on the personnel table, and the old password's check counted as a
// sign-in with the limit's refusal shown.
#include "AccountStateFixture.h"

#include "PasswordChange.h"
#include "SignInLimit.h"

#include <QPushButton>

namespace {
TPasswordChangeForm *Window() {
    return FormWhenNeeded(PasswordChangeForm);
}

// The entry chosen (系统维护's unless told), `steps` played in the window it opens.
void ChooseChangePassword(const std::function<void()> &steps, QAction *entry = nullptr) {
    Play(
        Window(),
        [entry] {
            (entry ? entry : Form2->N13)->trigger();
            return true;
        },
        steps);
}

void Type(const QString &old, const QString &typedNew) {
    Window()->Edit1->setText(old);
    Window()->Edit2->setText(typedNew);
    Window()->Edit3->setText(typedNew);
}
} // namespace

class TestChangeOwnPassword : public QObject {
    Q_OBJECT
    std::unique_ptr<Shell> shell;
    std::unique_ptr<AccountTables> tables;
    QString hash;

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
        // In other letter case: the window works on the number as stored.
        Shell::SignIn(QStringLiteral("a001"), AccountTables::kPassword);
        QVERIFY(Form2->isVisible());
        QVERIFY(Form2->N13->isEnabled());
    }

    // Stored: the window closes over the main window, and the new password is the one
    // that signs in. 帮助's entry works for an operator whose identity does not show
    // 系统维护, whose own entry is then out of reach.
    void changed_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("maintenance");
        QTest::newRow("系统维护 → 修改密码") << "N13" << true;
        QTest::newRow("帮助 → 修改密码") << "N50" << true;
        QTest::newRow("帮助 → 修改密码, 系统维护 not shown") << "N50" << false;
    }
    void changed() {
        QFETCH(QString, entry);
        QFETCH(bool, maintenance);
        if (!maintenance) {
            Form2->N19->trigger();
            shell->data->Exec("权限.db", "UPDATE 权限 SET 系统维护 = ? WHERE 权限编号 = 'L1'",
                              {QVariant(false)});
            Shell::SignIn(AccountTables::kJobNo, AccountTables::kPassword);
            QVERIFY(!Form2->N12->menuAction()->isVisible());
            QVERIFY(!Form2->N13->isEnabled());
        }
        QAction *chosen = Form2->findChild<QAction *>(entry);
        QVERIFY(chosen && chosen->isEnabled() && chosen->isVisible());
        bool shown = false;
        ChooseChangePassword(
            [&] {
                shown = true;
                QCOMPARE(Window()->windowTitle(), QStringLiteral("修改密码"));
                Type(AccountTables::kPassword, kStrong);
                Window()->Button1->click();
                QVERIFY(!Window()->isVisible());
            },
            chosen);
        QVERIFY(shown);
        QCOMPARE(shell->boxes.Texts(), QStringList{QStringLiteral("口令已修改。")});
        QVERIFY(Form2->isVisible());
        QCOMPARE(Application->ActiveForm(), Form2);
        QVERIFY(VerifyPassword(tables->Stored().hash, kStrong));

        Form2->N19->trigger();
        shell->boxes.Clear();
        Shell::SignIn(AccountTables::kJobNo, AccountTables::kPassword);
        QCOMPARE(shell->boxes.Texts(), QStringList{QStringLiteral("口令不正确!")});
        Shell::SignIn(AccountTables::kJobNo, kStrong);
        QVERIFY(Form2->isVisible());
    }

    // The old password's check is a sign-in: a wrong one counts, and once the limit holds
    // even the right one is refused unchecked, with the limit's message. The window stays
    // open with what was typed; nothing is stored.
    void oldPasswordCountsAsSignIn_data() {
        QTest::addColumn<int>("failures");
        QTest::addColumn<QStringList>("oldTyped"); // one press of 确定 each
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("failuresAfter");
        const QString wrongOld = QStringLiteral("原口令不正确!");
        const QString right = AccountTables::kPassword;
        QTest::newRow("wrong old password counted")
            << 0 << QStringList{"old-pass-1"} << QStringList{wrongOld} << 1;
        QTest::newRow("the fifth wrong one, then the right one waits")
            << 4 << QStringList{"Wrong-Pass", right}
            << QStringList{wrongOld, SignInLimit::ThrottledMessage(SignInLimit::FirstWaitSeconds)}
            << 5;
        QTest::newRow("locked") << SignInLimit::LockFailures << QStringList{right}
                                << QStringList{SignInLimit::LockedMessage()}
                                << SignInLimit::LockFailures;
    }
    void oldPasswordCountsAsSignIn() {
        QFETCH(int, failures);
        QFETCH(QStringList, oldTyped);
        QFETCH(QStringList, messages);
        QFETCH(int, failuresAfter);
        tables->SetLimit(failures, QVariant());
        shell->boxes.Clear();
        ChooseChangePassword([&] {
            for (const QString &old : oldTyped) {
                Type(old, kStrong);
                Window()->Button1->click();
                QVERIFY(Window()->isVisible());
                QCOMPARE(Window()->Edit1->text(), old);
                QCOMPARE(Window()->Edit3->text(), kStrong);
            }
        });
        QCOMPARE(shell->boxes.Texts(), messages);
        for (const RecordedMessageBox &box : shell->boxes.Boxes())
            QCOMPARE(box.icon, QMessageBox::NoIcon);
        const StoredAccount stored = tables->Stored();
        QCOMPARE(stored.failures, failuresAfter);
        QVERIFY(VerifyPassword(stored.hash, AccountTables::kPassword));
        QVERIFY(Form2->isVisible());
    }

    // Signed out, the entry (reached by code) opens nothing.
    void signedOutOpensNothing() {
        Form2->N19->trigger();
        shell->boxes.Clear();
        Application->Guard([] { Form2->N13Click(Form2->N13); });
        QVERIFY(!Window()->isVisible());
        QCOMPARE(shell->boxes.Count(), 0);
    }
};

QTEST_MAIN(TestChangeOwnPassword)
#include "test_change_own_password.moc"
