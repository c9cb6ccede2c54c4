#pragma once

#include "PasswordForm.h"

#include <QPointer>

// "修改密码": the signed-in operator types the old password and the new one twice. The
// old password is checked first (a wrong one counts as a failed sign-in, and while the
// limit on those holds it is refused unchecked, with the limit's message), then the new
// one against the rules; each refusal leaves the window open with what was typed.
class TPasswordChangeForm : public TPasswordForm {
    Q_OBJECT
public:
    TPasswordChangeForm();

    QLabel *Label1;             // "原口令"
    QLineEdit *Edit1;           // the old password
    QLabel *Label2;             // "新口令"
    QLineEdit *Edit2;           // the new password
    QProgressBar *ProgressBar1; // the new password's strength
    QLabel *Label3;             // "确认新口令"
    QLineEdit *Edit3;           // the new password again
    QPushButton *Button1;       // "确定"
    QPushButton *Button2;       // "取消"

    // Shows the window modally for `changer`'s operator; true when the password changed.
    bool Execute(PasswordChanger &changer, const QString &operatorName);

    void Button1Click(QObject *Sender);

private:
    void CreateDesign();
};

// Made when first needed (FormWhenNeeded); the application owns it.
extern QPointer<TPasswordChangeForm> PasswordChangeForm;
