#include "Unit1.h"

#include "AccountBook.h"
#include "Accounts.h"
#include "Application.h"
#include "DataDirectory.h"
#include "EmptyDataDirectory.h"
#include "Journal.h"
#include "LimitRefusal.h"
#include "NewPassword.h"
#include "Schema.h"
#include "Table.h"
#include "Unit2.h"

#include <QLineEdit>
#include <QPushButton>

TForm1 *Form1 = nullptr;

TForm1::TForm1() : TForm(QStringLiteral("Form1")) {
    CreateDesign();
}

TForm1::~TForm1() = default;

AccountBook &TForm1::Book() {
    const QString directory = DataDirectory();
    if (!book_ || directory != bookDirectory_) {
        book_ = AccountBookAt(directory);
        bookDirectory_ = directory;
    }
    return *book_;
}

void TForm1::FormActivate(QObject *) {
    const QString directory = DataDirectory();
    Table1->SetDatabaseName(directory);
    try {
        Table1->Open();
    } catch (const EDatabaseError &) {
        // A place nobody has set up yet: the engine's word on the missing file does not
        // say what to do.
        if (HoldsNoTables(directory))
            throw ENoTables(directory);
        throw;
    }
}

void TForm1::Edit1KeyDown(QObject *, Word &Key, TShiftState) {
    if (Key != VK_RETURN)
        return;
    if (Edit1->text().isEmpty()) {
        Application->ShowMessage(QStringLiteral("用户名不能为空!"));
        return;
    }
    // A server that checks passwords itself says only whether the number exists.
    if (Book().AnswersJobNumbers() ? Book().JobNumberExists(Edit1->text())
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
    // On the table files the window's own lookup comes first, as at the job-number step:
    // a table its activation could not open ends the step with that table's error. A
    // server that checks passwords itself answers for the job number the box holds now.
    // A number that is not there (any more) is the book's to refuse, which records it.
    if (!Book().AnswersJobNumbers())
        Table1->Locate(Col::JobNo, Edit1->text(), loCaseInsensitive);
    // The book checks the password ("口令" holds a hash; the check is exact and
    // case-sensitive), keeps the limit on failures and records the attempt.
    const SignInOutcome outcome = Book().SignIn(Edit1->text(), Edit2->text());
    // The attempt went ahead without its record: said once, before what it came to.
    if (!outcome.journalWarning.isEmpty())
        Application->ShowWarning(outcome.journalWarning);
    switch (outcome.status) {
    case SignInOutcome::Status::NoSuchNumber:
        return RefuseJobNumber();
    case SignInOutcome::Status::WrongPassword:
        return RefusePassword(QStringLiteral("口令不正确!"));
    case SignInOutcome::Status::Throttled:
    case SignInOutcome::Status::Locked:
        return RefusePassword(LimitRefusalMessage(outcome));
    case SignInOutcome::Status::SignedIn:
        break;
    }
    // A server's answer does not give the number as stored: it matched the typed one.
    const QString jobNo = outcome.jobNumber.isEmpty() ? Edit1->text() : outcome.jobNumber;
    // Whom the journal names as acting from here on, the forced change included.
    SetJournalOperator(jobNo);
    if (outcome.mustChange && !ChooseNewPassword(jobNo, outcome.name))
        return StaySignedOut();
    UserJobNo = jobNo;
    UserName = outcome.name;
    UserLevelNo = outcome.levelNumber;
    UserLevelName = outcome.levelName;
    Enter();
}

bool TForm1::ChooseNewPassword(const QString &jobNo, const QString &name) {
    try {
        // Asked for right after the sign-in: it compares against the value just verified.
        const std::unique_ptr<PasswordChanger> changer = Book().ChangerFor(jobNo);
        return FormWhenNeeded(NewPasswordForm)->Execute(*changer, name);
    } catch (...) {
        // Not let in without the new password: the error is shown at the login window.
        StaySignedOut();
        throw;
    }
}

void TForm1::StaySignedOut() {
    EndSessions();
    SetJournalOperator(QString());
    Edit1->clear();
    Edit2->clear();
    Edit1->setFocus();
}

void TForm1::RefuseJobNumber() {
    Application->ShowMessage(QStringLiteral("编号不正确!"));
    Edit1->clear();
    Edit2->clear();
    Edit1->setFocus();
}

void TForm1::RefusePassword(const QString &message) {
    Application->ShowMessage(message);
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
