// "请设置新口令": its design, the rules without an old password, the new password stored,
// cancelling, a store that fails, and a change made elsewhere since the sign-in.
#include "PasswordWindowFixture.h"

#include "NewPassword.h"
#include "unit3.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {
TNewPasswordForm *Window() {
    return FormWhenNeeded(NewPasswordForm);
}

void Type(const QString &typedNew, const QString &confirmation) {
    Window()->Edit1->setText(typedNew);
    Window()->Edit2->setText(confirmation);
}

QStringList BoxTexts() {
    return {Window()->Edit1->text(), Window()->Edit2->text()};
}

bool Execute(PasswordChanger &changer, const std::function<void()> &steps) {
    return Play(
        Window(), [&] { return Window()->Execute(changer, QStringLiteral("张三")); }, steps);
}
} // namespace

class TestNewPassword : public QObject {
    Q_OBJECT
    std::unique_ptr<Shell> shell;

private slots:
    void initTestCase() { shell = std::make_unique<Shell>(); }
    void cleanupTestCase() { shell.reset(); }
    void init() { shell->Reset(); }

    void design() {
        TNewPasswordForm *window = Window();
        QCOMPARE(FormWhenNeeded(NewPasswordForm), window);
        QCOMPARE(window->windowTitle(), QStringLiteral("请设置新口令"));
        QCOMPARE(window->windowModality(), Qt::ApplicationModal);
        QCOMPARE(window->font().family(), Form3->font().family());
        QCOMPARE(window->font().pixelSize(), Form3->font().pixelSize());
        QCOMPARE(window->Label1->text(), QStringLiteral("新口令"));
        QCOMPARE(window->Label2->text(), QStringLiteral("确认新口令"));
        QCOMPARE(window->Button1->text(), QStringLiteral("确定"));
        QCOMPARE(window->Button2->text(), QStringLiteral("取消"));
        for (QLineEdit *box : {window->Edit1, window->Edit2})
            QCOMPARE(box->echoMode(), QLineEdit::Password);
        const QRect bar = window->ProgressBar1->geometry();
        QVERIFY(bar.top() > window->Edit1->geometry().bottom());
        QVERIFY(bar.bottom() < window->Edit2->geometry().top());
        for (const char *name :
             {"Label1", "Edit1", "ProgressBar1", "Label2", "Edit2", "Button1", "Button2"})
            QVERIFY2(window->findChild<QWidget *>(QLatin1String(name)), name);
        QCOMPARE(TabChain(window->Edit1), (QList<QWidget *>{window->Edit1, window->Edit2,
                                                            window->Button1, window->Button2}));
    }

    // The refusals in their order; the old password is never asked for, and the store
    // answers "the same again" since only it knows the old one.
    void refusals_data() {
        QTest::addColumn<QString>("typedNew");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        const QString mismatch = QStringLiteral("两次输入的新口令不一致!");
        QTest::newRow("confirmation differs, too short") << "ab"
                                                         << "abc" << mismatch;
        QTest::newRow("7 characters") << "Zq7#kLm"
                                      << "Zq7#kLm" << QStringLiteral("新口令至少要 8 个字符!");
        QTest::newRow("the job number in it") << "xa001Secret!"
                                              << "xa001Secret!" << kGuessable;
        QTest::newRow("a common Chinese-user password") << "5201314a"
                                                        << "5201314a" << kGuessable;
        QTest::newRow("the old one again") << "Old-Pass-1"
                                           << "Old-Pass-1" << kGuessable;
    }
    void refusals() {
        QFETCH(QString, typedNew);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        FakeChanger changer;
        const bool changed = Execute(changer, [&] {
            Type(typedNew, confirmation);
            QTest::keyClick(Window()->Edit2, Qt::Key_Return);
            QCOMPARE(shell->boxes.Texts(), QStringList{message});
            QVERIFY(Window()->isVisible());
            QCOMPARE(BoxTexts(), (QStringList{typedNew, confirmation}));
        });
        QVERIFY(!changed);
        QCOMPARE(changer.checks, 0);
        QVERIFY(changer.stored.isEmpty());
    }

    void change() {
        FakeChanger changer;
        const QString typedNew = LongPassword();
        const bool changed = Execute(changer, [&] {
            Type(typedNew, typedNew);
            Window()->Button1->click();
            QVERIFY(!Window()->isVisible());
        });
        QVERIFY(changed);
        QCOMPARE(shell->boxes.Texts(), QStringList{QStringLiteral("口令已修改。")});
        QCOMPARE(changer.stored, QStringList{typedNew});
        QCOMPARE(BoxTexts(), (QStringList{"", ""}));
        QCOMPARE(Application->ActiveForm(), Form1);
    }

    void cancel() {
        FakeChanger changer;
        const bool changed = Execute(changer, [&] {
            Type(kStrong, kStrong);
            Window()->Button2->click();
        });
        QVERIFY(!changed);
        QVERIFY(shell->boxes.Texts().isEmpty());
        QVERIFY(changer.stored.isEmpty());
        QCOMPARE(BoxTexts(), (QStringList{"", ""}));
    }

    void storeFails() {
        FakeChanger changer;
        changer.failAt = FakeChanger::FailAt::Store;
        const bool changed = Execute(changer, [&] {
            Type(kStrong, kStrong);
            Window()->Button1->click();
            QCOMPARE(shell->boxes.Texts(), QStringList{QStringLiteral("磁盘已满.")});
            QCOMPARE(shell->boxes.Last().icon, QMessageBox::Critical);
            QVERIFY(Window()->isVisible());
            QCOMPARE(BoxTexts(), (QStringList{kStrong, kStrong}));
        });
        QVERIFY(!changed);
        QVERIFY(changer.stored.isEmpty());
    }

    // Changed elsewhere since the sign-in: retrying cannot succeed, so the window closes
    // with nothing stored and the operator is not signed in.
    void changedSinceSignIn() {
        FakeChanger changer;
        changer.changedMeanwhile = true;
        const bool changed = Execute(changer, [&] {
            Type(kStrong, kStrong);
            Window()->Button1->click();
            QVERIFY(!Window()->isVisible());
        });
        QVERIFY(!changed);
        QCOMPARE(shell->boxes.Texts(),
                 QStringList{QStringLiteral("口令已在别处被修改，请重新登录后再试!")});
        QVERIFY(changer.stored.isEmpty());
    }

    void strengthBarFollowsTheNewPassword() {
        FakeChanger changer;
        Execute(changer, [&] {
            QTest::keyClicks(Window()->Edit1, "woaini1314");
            QCOMPARE(Window()->ProgressBar1->value(), 0);
            Window()->Edit1->clear();
            QTest::keyClicks(Window()->Edit1, kStrong);
            QCOMPARE(Window()->ProgressBar1->value(), 4);
            // The confirmation box does not move it.
            QTest::keyClicks(Window()->Edit2, "1");
            QCOMPARE(Window()->ProgressBar1->value(), 4);
        });
    }
};

QTEST_MAIN(TestNewPassword)
#include "test_new_password.moc"
