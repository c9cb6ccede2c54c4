#pragma once

#include "ModalForm.h"
#include "PasswordChanger.h"
#include "PasswordPolicy.h"

#include <QString>
#include <initializer_list>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// What the two password windows share: password boxes, the strength bar under the new
// password, "确定" and "取消" taking Enter and Esc from the boxes, the rules checked in
// order, the store's outcome shown, and the boxes wiped whenever the window closes.
class TPasswordForm : public TModalForm {
    Q_OBJECT
public:
    // The message when another workstation changed the password since it was checked.
    static inline const QString ChangedMeanwhileMessage =
        QStringLiteral("口令已在别处被修改，请重新登录后再试!");
    static inline const QString ChangedMessage = QStringLiteral("口令已修改。");

protected:
    explicit TPasswordForm(const QString &name);

    // Design pieces in the windows' look.
    QLabel *MakeLabel(const QString &caption, const QRect &place);
    // A password box named for screen readers after its label.
    QLineEdit *MakePasswordBox(QLabel *label, const QRect &place);
    QProgressBar *MakeStrengthBar(const QRect &place);
    QPushButton *MakeButton(const QString &caption, const QRect &place);
    // Enter in any box presses `ok`, Esc presses `cancel`; the bar follows `newPassword`.
    void BindBoxes(std::initializer_list<QLineEdit *> boxes, QLineEdit *newPassword,
                   QProgressBar *bar, QPushButton *ok, QPushButton *cancel);

    // Shows the form modally for `changer`'s operator, the boxes empty before and wiped
    // after; true when the new password was stored.
    bool ExecuteFor(PasswordChanger &changer, const QString &operatorName,
                    std::initializer_list<QLineEdit *> boxes, QLineEdit *first);

    PasswordOwner Owner(std::optional<QString> oldPassword = std::nullopt) const;
    // Shows the refusal's message; true when there was one.
    static bool Refused(PasswordRefusal refusal);
    // Stores the new password and shows what came of it; ends the window when stored.
    PasswordChanger::Outcome Store(const QString &newPassword);

    PasswordChanger *Changer() const { return changer_; }

private:
    PasswordChanger *changer_ = nullptr; // while ExecuteFor runs
    QString operatorName_;
};

// Overwrites a password box's text where the box keeps it (and with it every copy that
// still shares that buffer), then empties the box and its undo history.
void WipeBox(QLineEdit *box);
