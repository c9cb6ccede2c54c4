#pragma once
// The password windows' tests: a store that keeps one operator's password in plain text
// and can be told to fail, and a way to play an operator's steps inside a window's modal
// loop.

#include "Exceptions.h"
#include "PasswordChanger.h"
#include "ShellFixture.h"

#include <QPushButton>
#include <QTimer>
#include <functional>

// One operator's password, kept in plain text: the windows' checks are under test, not
// the hashing. Counts what the windows asked of it.
class FakeChanger : public PasswordChanger {
public:
    enum class FailAt { Nowhere, Check, Store };

    QString jobNo = QStringLiteral("A001");
    QString password = QStringLiteral("Old-Pass-1");
    FailAt failAt = FailAt::Nowhere;
    QString failure = QStringLiteral("磁盘已满"); // the store's error text
    bool changedMeanwhile = false;
    int checks = 0;       // PasswordMatches calls
    int failedChecks = 0; // of those, mismatches: failed sign-ins
    QStringList stored;   // the passwords StorePassword stored

    QString JobNo() const override { return jobNo; }
    bool PasswordMatches(const QString &typed) override {
        ++checks;
        if (failAt == FailAt::Check)
            throw EDatabaseError(failure);
        if (typed != password)
            ++failedChecks;
        return typed == password;
    }
    Outcome StorePassword(const QString &newPassword) override {
        if (failAt == FailAt::Store)
            throw EDatabaseError(failure);
        if (newPassword == password)
            return Outcome::SameAsOld;
        if (changedMeanwhile)
            return Outcome::ChangedMeanwhile;
        password = newPassword;
        stored << newPassword;
        return Outcome::Changed;
    }
};

// Runs `execute` (a window's Execute) with `steps` played inside the window's modal loop.
// A window the steps leave open is cancelled then, so that a failing test does not hang.
template <typename Window>
bool Play(Window *window, const std::function<bool()> &execute,
          const std::function<void()> &steps) {
    QTimer::singleShot(0, window, [window, steps] {
        QVERIFY(window->isVisible());
        steps();
        if (window->isVisible())
            window->Button2->click();
    });
    return execute();
}

// 1,000 characters with no word and no repeat the strength estimator would find.
inline QString LongPassword() {
    const QString alphabet =
        QStringLiteral("abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789!@#$%");
    QString text;
    quint32 state = 12345;
    for (int i = 0; i < 1000; ++i) {
        state = state * 1103515245u + 12345u;
        text += alphabet[int((state >> 16) % quint32(alphabet.size()))];
    }
    return text;
}

// The focusable controls in the order Tab visits them from `first`, once round.
inline QList<QWidget *> TabChain(QWidget *first) {
    QList<QWidget *> chain;
    QWidget *w = first;
    do {
        if (w->focusPolicy() & Qt::TabFocus)
            chain << w;
        w = w->nextInFocusChain();
    } while (w != first && chain.size() < 20);
    return chain;
}

inline const QString kStrong = QStringLiteral("b7#Kq9!mZ2xw");
inline const QString kGuessable = QStringLiteral("新口令太容易被猜到，请换一个!");
