// "修改密码": its design, the refusals in their order with the window kept open, the
// change, cancelling, a store that fails, and the table files' change against another
// workstation's.
#include "PasswordWindowFixture.h"

#include "Look.h"
#include "Password.h"
#include "PasswordChange.h"
#include "TablePasswordChanger.h"
#include "unit3.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {
TPasswordChangeForm *Window() {
    return FormWhenNeeded(PasswordChangeForm);
}

void Type(const QString &old, const QString &typedNew, const QString &confirmation) {
    Window()->Edit1->setText(old);
    Window()->Edit2->setText(typedNew);
    Window()->Edit3->setText(confirmation);
}

QStringList BoxTexts() {
    return {Window()->Edit1->text(), Window()->Edit2->text(), Window()->Edit3->text()};
}

bool Execute(PasswordChanger &changer, const std::function<void()> &steps) {
    return Play(
        Window(), [&] { return Window()->Execute(changer, QStringLiteral("张三")); }, steps);
}

// Another workstation's change, made between this window's check and its store.
class ChangedBetween : public PasswordChanger {
public:
    ChangedBetween(PasswordChanger &real, std::function<void()> meanwhile)
        : real_(real), meanwhile_(std::move(meanwhile)) {}
    QString JobNo() const override { return real_.JobNo(); }
    bool PasswordMatches(const QString &typed) override { return real_.PasswordMatches(typed); }
    Outcome StorePassword(const QString &newPassword) override {
        meanwhile_();
        return real_.StorePassword(newPassword);
    }

private:
    PasswordChanger &real_;
    std::function<void()> meanwhile_;
};
} // namespace

class TestPasswordChange : public QObject {
    Q_OBJECT
    std::unique_ptr<Shell> shell;

private slots:
    void initTestCase() { shell = std::make_unique<Shell>(); }
    void cleanupTestCase() { shell.reset(); }
    void init() { shell->Reset(); }

    void design() {
        TPasswordChangeForm *window = Window();
        QCOMPARE(FormWhenNeeded(PasswordChangeForm), window); // made once
        QVERIFY(Application->Forms().contains(window));
        QVERIFY(!window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("修改密码"));
        QCOMPARE(window->windowModality(), Qt::ApplicationModal);
        // A dialog's frame of a fixed size: a close box, no minimize or maximize box.
        QCOMPARE(window->windowType(), Qt::Dialog);
        QVERIFY(window->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(window->windowFlags() &
                  (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QCOMPARE(window->font().family(), Form3->font().family());
        QCOMPARE(window->font().pixelSize(), Form3->font().pixelSize());
        QCOMPARE(window->Label1->text(), QStringLiteral("原口令"));
        QCOMPARE(window->Label2->text(), QStringLiteral("新口令"));
        QCOMPARE(window->Label3->text(), QStringLiteral("确认新口令"));
        QCOMPARE(window->Button1->text(), QStringLiteral("确定"));
        QCOMPARE(window->Button2->text(), QStringLiteral("取消"));
        for (QLineEdit *box : {window->Edit1, window->Edit2, window->Edit3}) {
            QCOMPARE(box->echoMode(), QLineEdit::Password);
            QCOMPARE(box->maxLength(), std::numeric_limits<int>::max());
        }
        QCOMPARE(window->Edit2->accessibleName(), QStringLiteral("新口令"));
        // The strength bar sits under the new password, above its confirmation.
        const QRect bar = window->ProgressBar1->geometry();
        QVERIFY(bar.top() > window->Edit2->geometry().bottom());
        QVERIFY(bar.bottom() < window->Edit3->geometry().top());
        QCOMPARE(bar.left(), window->Edit2->geometry().left());
        // Every control has its design name.
        for (const char *name : {"Label1", "Edit1", "Label2", "Edit2", "ProgressBar1", "Label3",
                                 "Edit3", "Button1", "Button2"})
            QVERIFY2(window->findChild<QWidget *>(QLatin1String(name)), name);
        // Tab order: the boxes top to bottom, then the buttons.
        QCOMPARE(TabChain(window->Edit1),
                 (QList<QWidget *>{window->Edit1, window->Edit2, window->Edit3, window->Button1,
                                   window->Button2}));
    }

    // Each refusal in the information box, in the order checked; the window stays open with
    // what was typed and nothing is stored.
    void refusals_data() {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("typedNew");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        const QString old = QStringLiteral("Old-Pass-1");
        const QString wrongOld = QStringLiteral("原口令不正确!");
        const QString mismatch = QStringLiteral("两次输入的新口令不一致!");
        const QString shortMessage = QStringLiteral("新口令至少要 8 个字符!");
        auto add = [](const char *row, const QString &o, const QString &n, const QString &c,
                      const QString &m) { QTest::newRow(row) << o << n << c << m; };
        add("wrong old, all else wrong too", "old-pass-1", "ab", "abc", wrongOld);
        add("old empty", "", kStrong, kStrong, wrongOld);
        add("confirmation differs, new too short", old, "ab", "abc", mismatch);
        add("1,000 characters, confirmation one short", old, LongPassword(),
            LongPassword().chopped(1), mismatch);
        add("7 characters", old, "Zq7#kLm", "Zq7#kLm", shortMessage);
        add("the old one again", old, old, old, kGuessable);
        add("the job number in it", old, "xa001Secret!", "xa001Secret!", kGuessable);
        add("the name in it", old, "我是张三Qz9#x", "我是张三Qz9#x", kGuessable);
        add("a common Chinese-user password", old, "woaini1314", "woaini1314", kGuessable);
        add("12345678", old, "12345678", "12345678", kGuessable);
    }
    void refusals() {
        QFETCH(QString, old);
        QFETCH(QString, typedNew);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        FakeChanger changer;
        const bool changed = Execute(changer, [&] {
            Type(old, typedNew, confirmation);
            Window()->Button1->click();
            QCOMPARE(shell->boxes.Texts(), QStringList{message});
            QCOMPARE(shell->boxes.Last().icon, QMessageBox::NoIcon);
            QCOMPARE(shell->boxes.Last().title, Application->Title());
            QVERIFY(Window()->isVisible());
            QCOMPARE(BoxTexts(), (QStringList{old, typedNew, confirmation}));
        });
        QVERIFY(!changed);
        QCOMPARE(changer.checks, 1);
        // The old password is checked first; a wrong one is a failed sign-in.
        QCOMPARE(changer.failedChecks, message == QStringLiteral("原口令不正确!") ? 1 : 0);
        QVERIFY(changer.stored.isEmpty());
    }

    void change_data() {
        QTest::addColumn<QString>("typedNew");
        QTest::addColumn<bool>("byEnter"); // Enter in the confirmation box, or "确定"
        QTest::newRow("by 确定") << kStrong << false;
        QTest::newRow("by Enter") << kStrong << true;
        QTest::newRow("1,000 characters") << LongPassword() << false;
    }
    void change() {
        QFETCH(QString, typedNew);
        QFETCH(bool, byEnter);
        FakeChanger changer;
        const bool changed = Execute(changer, [&] {
            Type(QStringLiteral("Old-Pass-1"), typedNew, typedNew);
            if (byEnter)
                QTest::keyClick(Window()->Edit3, Qt::Key_Return);
            else
                Window()->Button1->click();
            QVERIFY(!Window()->isVisible());
        });
        QVERIFY(changed);
        QCOMPARE(shell->boxes.Texts(), QStringList{QStringLiteral("口令已修改。")});
        QCOMPARE(changer.stored, QStringList{typedNew}); // every character, none cut
        // The boxes are emptied when the window goes, and the login window is active again.
        QCOMPARE(BoxTexts(), (QStringList{"", "", ""}));
        QCOMPARE(Application->ActiveForm(), Form1);
    }

    // What the operator typed does not stay in memory: the boxes' own text is overwritten
    // when the window goes, whichever way.
    void typedTextOverwritten_data() {
        QTest::addColumn<bool>("changes");
        QTest::newRow("changed") << true;
        QTest::newRow("cancelled") << false;
    }
    void typedTextOverwritten() {
        QFETCH(bool, changes);
        FakeChanger changer;
        QStringList seen; // copies sharing the boxes' buffers
        Execute(changer, [&] {
            QTest::keyClicks(Window()->Edit1, "Old-Pass-1");
            QTest::keyClicks(Window()->Edit2, kStrong);
            QTest::keyClicks(Window()->Edit3, kStrong);
            seen = BoxTexts();
            (changes ? Window()->Button1 : Window()->Button2)->click();
        });
        QCOMPARE(changer.stored.size(), changes ? 1 : 0);
        QCOMPARE(seen[1].size(), kStrong.size());
        for (const QString &text : seen)
            QCOMPARE(text, QString(text.size(), QChar(0)));
    }

    void cancel_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("取消") << 0;
        QTest::newRow("Esc") << 1;
        QTest::newRow("close box") << 2;
    }
    void cancel() {
        QFETCH(int, how);
        FakeChanger changer;
        const bool changed = Execute(changer, [&] {
            Type(QStringLiteral("Old-Pass-1"), kStrong, kStrong);
            if (how == 0)
                Window()->Button2->click();
            else if (how == 1)
                QTest::keyClick(Window()->Edit2, Qt::Key_Escape);
            else
                Window()->close();
            QVERIFY(!Window()->isVisible());
        });
        QVERIFY(!changed);
        QVERIFY(shell->boxes.Texts().isEmpty());
        QCOMPARE(changer.checks, 0);
        QVERIFY(changer.stored.isEmpty());
        QCOMPARE(BoxTexts(), (QStringList{"", "", ""}));
        // Shown again, the window starts empty and works.
        QVERIFY(Execute(changer, [&] {
            QCOMPARE(BoxTexts(), (QStringList{"", "", ""}));
            Type(QStringLiteral("Old-Pass-1"), kStrong, kStrong);
            Window()->Button1->click();
        }));
    }

    // The store fails at the check or at the store: its error in the error box, the window
    // open with what was typed; once the store works again, the same input goes through.
    void storeFails_data() {
        QTest::addColumn<FakeChanger::FailAt>("failAt");
        QTest::newRow("checking the old password") << FakeChanger::FailAt::Check;
        QTest::newRow("storing the new one") << FakeChanger::FailAt::Store;
    }
    void storeFails() {
        QFETCH(FakeChanger::FailAt, failAt);
        FakeChanger changer;
        changer.failAt = failAt;
        const QString typedNew = LongPassword();
        const bool changed = Execute(changer, [&] {
            Type(QStringLiteral("Old-Pass-1"), typedNew, typedNew);
            Window()->Button1->click();
            QCOMPARE(shell->boxes.Texts(), QStringList{QStringLiteral("磁盘已满.")});
            QCOMPARE(shell->boxes.Last().icon, QMessageBox::Critical);
            QVERIFY(Window()->isVisible());
            QCOMPARE(BoxTexts(), (QStringList{QStringLiteral("Old-Pass-1"), typedNew, typedNew}));
            changer.failAt = FakeChanger::FailAt::Nowhere;
            Window()->Button1->click();
        });
        QVERIFY(changed);
        QCOMPARE(changer.stored, QStringList{typedNew});
    }

    // On the table files: the change stored, and a change another table object made between
    // the check and the store refused with its own message, the other's value kept.
    void tableFiles() {
        shell->data->AddOperator("A001", "Old-Pass-1", "张三", "L1", "经理");
        TablePasswordChanger real(shell->data->Path(), QStringLiteral("a001"));
        QString elsewhere;
        ChangedBetween changer(real, [&] {
            if (elsewhere.isEmpty())
                return;
            TTable other(QStringLiteral("Other"));
            other.SetDatabaseName(shell->data->Path());
            other.SetTableName(QStringLiteral("人员.db"));
            other.Open();
            QVERIFY(other.Locate(Col::JobNo, QStringLiteral("A001"), loCaseInsensitive));
            other.Edit();
            other.FieldByName(Col::Password).SetAsString(HashPassword(elsewhere));
            other.Post();
        });
        auto storedHash = [&] {
            return shell->data->Rows(PersonnelTable()).front().at(1).toString();
        };

        elsewhere = QStringLiteral("Elsewhere-7x");
        QVERIFY(!Execute(changer, [&] {
            Type(QStringLiteral("Old-Pass-1"), kStrong, kStrong);
            Window()->Button1->click();
            QCOMPARE(shell->boxes.Texts(),
                     QStringList{QStringLiteral("口令已在别处被修改，请重新登录后再试!")});
            QVERIFY(Window()->isVisible());
            QCOMPARE(BoxTexts(), (QStringList{QStringLiteral("Old-Pass-1"), kStrong, kStrong}));
        }));
        QVERIFY(VerifyPassword(storedHash(), elsewhere));

        shell->boxes.Clear();
        const QString current = elsewhere;
        elsewhere.clear();
        QVERIFY(Execute(changer, [&] {
            Type(current, kStrong, kStrong);
            Window()->Button1->click();
        }));
        QCOMPARE(shell->boxes.Texts(), QStringList{QStringLiteral("口令已修改。")});
        QVERIFY(VerifyPassword(storedHash(), kStrong));
    }

    // The bar under "新口令" follows what is typed there, the operator's own words counted.
    void strengthBar_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("band");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << "" << 0 << "";
        QTest::newRow("12345678") << "12345678" << 0 << "很弱";
        QTest::newRow("woaini1314") << "woaini1314" << 0 << "很弱";
        QTest::newRow("the job number and random") << "xa001-b7#Kq9!mZ2" << 1 << "弱";
        QTest::newRow("Secret1-admin") << "Secret1-admin" << 3 << "强";
        QTest::newRow("random") << kStrong << 4 << "很强";
    }
    void strengthBar() {
        QFETCH(QString, typed);
        QFETCH(int, band);
        QFETCH(QString, text);
        FakeChanger changer;
        Execute(changer, [&] {
            QTest::keyClicks(Window()->Edit2, typed);
            QCOMPARE(Window()->Edit2->text(), typed);
            QCOMPARE(Window()->ProgressBar1->value(), band);
            QCOMPARE(Window()->ProgressBar1->text(), text);
        });
        // Emptied when the window goes: the bar with it.
        QCOMPARE(Window()->ProgressBar1->value(), 0);
    }
};

QTEST_MAIN(TestPasswordChange)
#include "test_password_change.moc"
