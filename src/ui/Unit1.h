#pragma once

#include "Form.h"
#include "KeyEvents.h"

#include <QString>
#include <memory>

class AccountBook;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TTable;

// The login window: an operator signs in with a job number and a password, both checked
// against the personnel table. The first window of the program and its main window.
class TForm1 : public TForm {
    Q_OBJECT
public:
    TForm1();
    ~TForm1() override;

    QFrame *Panel1;
    QPushButton *Button1; // "退出"
    QLabel *Label1;       // "工号"
    QLabel *Label2;       // "密码"
    QLineEdit *Edit1;     // job-number box
    QLineEdit *Edit2;     // password box
    TTable *Table1;       // the personnel table "人员.db"
    QLabel *Label3;       // "操作人员登录"

    // The signed-in operator, set by each successful sign-in and read by the main window.
    QString UserJobNo; // as stored
    QString UserName;
    QString UserLevelNo;
    QString UserLevelName;

    void FormActivate(QObject *Sender);
    void Edit1KeyDown(QObject *Sender, Word &Key, TShiftState Shift);
    void Edit2KeyDown(QObject *Sender, Word &Key, TShiftState Shift);
    void Button1Click(QObject *Sender);

    // The operators' accounts of the data directory: made when first needed, and made
    // anew once the data directory is another.
    AccountBook &Book();

private:
    void CreateDesign();
    // The password step's ends: the job number refused; the password refused, or the
    // attempt refused unchecked by the limit on failures; or signed in.
    void RefuseJobNumber();
    void RefusePassword(const QString &message);
    void Enter();
    // An account that must choose a new password does so before the main window shows;
    // true when it was stored.
    bool ChooseNewPassword(const QString &jobNo, const QString &name);
    // Signed in but not let in: the session ends and the window is as at start-up.
    void StaySignedOut();

    std::unique_ptr<AccountBook> book_;
    QString bookDirectory_; // the data directory book_ is of
};

extern TForm1 *Form1;
