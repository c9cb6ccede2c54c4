#include "Unit1.h"

#include "Accounts.h"
#include "Application.h"
#include "DataDirectory.h"
#include "Password.h"
#include "Schema.h"
#include "Table.h"
#include "Unit2.h"

#include <QLineEdit>
#include <QPushButton>

TForm1 *Form1 = nullptr;

TForm1::TForm1() : TForm(QStringLiteral("Form1")) {
    CreateDesign();

    OnActivate = [this](QObject *sender) { FormActivate(sender); };
    SetOnKeyDown(Edit1, [this](QObject *sender, Word &key, TShiftState shift) {
        Edit1KeyDown(sender, key, shift);
    });
    SetOnKeyDown(Edit2, [this](QObject *sender, Word &key, TShiftState shift) {
        Edit2KeyDown(sender, key, shift);
    });
    connect(Button1, &QPushButton::clicked, this,
            [this] { Application->Guard([this] { Button1Click(Button1); }); });
    // A push button that is not the default one ignores Enter; this one takes Enter like
    // Space while it has the focus.
    SetOnKeyDown(Button1, [this](QObject *, Word &key, TShiftState) {
        if (key == VK_RETURN) {
            key = 0;
            Button1->click();
        }
    });
}

void TForm1::FormActivate(QObject *) {
    Table1->SetDatabaseName(DataDirectory());
    Table1->Open();
}

void TForm1::Edit1KeyDown(QObject *, Word &Key, TShiftState) {
    if (Key != VK_RETURN)
        return;
    if (Edit1->text().isEmpty()) {
        Application->ShowMessage(QStringLiteral("用户名不能为空!"));
        return;
    }
    // A server that checks passwords itself says only whether the number exists.
    AccountCheck *accounts = Table1->Accounts();
    if (accounts != nullptr ? accounts->JobNumberExists(Edit1->text())
                            : Table1->Locate(Col::JobNo, Edit1->text(), loCaseInsensitive)) {
        Edit2->setFocus();
        return;
    }
    Application->ShowMessage(QStringLiteral("无此工号!"));
    Edit1->clear();
    Edit1->setFocus();
}

void TForm1::Edit2KeyDown(QObject *, Word &Key, TShiftState) {
    if (Key != VK_RETURN)
        return;
    // A server that checks passwords itself answers for the job number the box holds now.
    if (AccountCheck *accounts = Table1->Accounts()) {
        const SignInOutcome outcome = accounts->SignIn(Edit1->text(), Edit2->text());
        if (outcome.status == SignInOutcome::Status::NoSuchNumber)
            return RefuseJobNumber();
        if (outcome.status == SignInOutcome::Status::WrongPassword)
            return RefusePassword();
        UserName = outcome.name;
        UserJobNo = outcome.jobNumber;
        UserLevelNo = outcome.levelNumber;
        UserLevelName = outcome.levelName;
        return Enter();
    }
    // Whatever the job-number box holds now, the empty text included.
    if (!Table1->Locate(Col::JobNo, Edit1->text(), loCaseInsensitive))
        return RefuseJobNumber();
    // "口令" holds a hash; the check is exact and case-sensitive.
    if (!VerifyPassword(Table1->FieldByName(Col::Password).AsString(), Edit2->text()))
        return RefusePassword();
    UserName = Table1->FieldByName(Col::Name).AsString();
    UserJobNo = Table1->FieldByName(Col::JobNo).AsString();
    UserLevelNo = Table1->FieldByName(Col::LevelNo).AsString();
    UserLevelName = Table1->FieldByName(Col::LevelName).AsString();
    Enter();
}

void TForm1::RefuseJobNumber() {
    Application->ShowMessage(QStringLiteral("编号不正确!"));
    Edit1->clear();
    Edit2->clear();
    Edit1->setFocus();
}

void TForm1::RefusePassword() {
    Application->ShowMessage(QStringLiteral("口令不正确!"));
    Edit2->clear();
    Edit2->setFocus();
}

void TForm1::Enter() {
    Edit1->clear();
    Edit2->clear();
    Form2->Show(); // its activation step reads the three fields, inside this call
    Hide();
}

void TForm1::Button1Click(QObject *) {
    Close();
}
