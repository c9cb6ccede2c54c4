#pragma once

#include "PasswordForm.h"

#include <QPointer>

// "请设置新口令": an operator whose account must choose a new password types it twice
// right after signing in, before the main window shows. The same rules as "修改密码",
// without the old password. Should the password have changed elsewhere since the
// sign-in, the window closes unchanged: the operator signs in again.
class TNewPasswordForm : public TPasswordForm {
    Q_OBJECT
public:
    TNewPasswordForm();

    QLabel *Label1;             // "新口令"
    QLineEdit *Edit1;           // the new password
    QProgressBar *ProgressBar1; // its strength
    QLabel *Label2;             // "确认新口令"
    QLineEdit *Edit2;           // the new password again
    QPushButton *Button1;       // "确定"
    QPushButton *Button2;       // "取消"

    // Shows the window modally for `changer`'s operator, whose stored value the sign-in
    // has matched; true when the new password was stored, false on "取消".
    bool Execute(PasswordChanger &changer, const QString &operatorName);

    void Button1Click(QObject *Sender);

private:
    void CreateDesign();
};

// Made when first needed (FormWhenNeeded); the application owns it.
extern QPointer<TNewPasswordForm> NewPasswordForm;
