#pragma once

#include "Form.h"
#include "KeyEvents.h"

#include <QString>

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

    QFrame *Panel1;
    QPushButton *Button1; // "退出"
    QLabel *Label1;       // "工号"
    QLabel *Label2;       // "密码"
    QLineEdit *Edit1;     // job-number box
    QLineEdit *Edit2;     // password box
    TTable *Table1;       // the personnel table "人员.db"
    QLabel *Label3;       // "操作人员登录"

    // The signed-in operator, set by each successful sign-in and read by the main window.
    QString UserName;
    QString UserJobNo;
    QString UserLevelNo;
    QString UserLevelName;

    void FormActivate(QObject *Sender);
    void Edit1KeyDown(QObject *Sender, Word &Key, TShiftState Shift);
    void Edit2KeyDown(QObject *Sender, Word &Key, TShiftState Shift);
    void Button1Click(QObject *Sender);

private:
    void CreateDesign();
    // The password step's three ends: the job number or the password refused, or signed in.
    void RefuseJobNumber();
    void RefusePassword();
    void Enter();
};

extern TForm1 *Form1;
