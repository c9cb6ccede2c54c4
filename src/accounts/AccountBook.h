#pragma once

#include "Accounts.h"
#include "PasswordChanger.h"

#include <QString>
#include <memory>

// The operators' accounts of one data directory, whichever store holds the personnel
// table: the password step of the sign-in with its limit on failed attempts, the change
// of a password, and what 工号管理 does to an account.
//
// On the table files, and on a server whose tables the program reads directly, the book
// works on the personnel table through the table objects; every change of an account's
// state is one write (an increment or a compare-and-set inside one write transaction), so
// two workstations at once never lose a count. A personnel table without the account
// state's columns (an earlier version's, or one made by hand) keeps working: the limit
// then counts within this process only, and nothing else of the state is kept. Where the
// server is reached only through its own functions, the server does all of it.
//
// Store failures throw EDatabaseError with the store's text; nothing is changed then.
class AccountBook {
public:
    virtual ~AccountBook() = default;

    // Whether the personnel table holds the account state (Schema.h: Col::MustChange and
    // the others). Without it 工号管理 says that `renshi-admin upgrade` adds it.
    virtual bool HasAccountState() = 0;

    // The password step of the sign-in for the first operator with `jobNumber` (ASCII
    // letter case ignored): refused at once without a password check while the limit
    // holds (Throttled with secondsLeft, or Locked); otherwise the password is checked, a
    // failure counted (the fifth and later start a wait, the twentieth locks the account)
    // and a success resets the count and records the time and this workstation.
    virtual SignInOutcome SignIn(const QString &jobNumber, const QString &password) = 0;

    // True where the server checks passwords itself and so answers the job-number step of
    // the sign-in (JobNumberExists: whether a number exists, ASCII letter case ignored);
    // elsewhere the login window looks the number up in its own personnel table.
    virtual bool AnswersJobNumbers() const { return false; }
    virtual bool JobNumberExists(const QString &) { return false; }
    // Whether "口令" as the tables read it shows which accounts have a password: a hash on
    // the files; on a server that checks passwords itself a mark, or, on an earlier
    // server, nothing for everyone.
    virtual bool MarksPasswords() { return true; }

    // The password change of `jobNo`'s operator (修改密码, and the forced change right
    // after a sign-in whose outcome said mustChange). A stored change clears "须改口令".
    virtual std::unique_ptr<PasswordChanger> ChangerFor(const QString &jobNo) = 0;

    // What 工号管理 does. `actingJobNo` is the signed-in operator. Each check and its
    // write are one transaction. Refusals throw AccountRefusal with the message to show.
    struct OperatorRow {
        QString jobNo;
        QString name;
        QString levelNo;   // the identity's "编号"
        QString levelName; // the identity's "名称"
    };
    // Adds the operator with a new one-time password, returned once; the account must
    // choose a new password at its first sign-in. "工号已存在!" when the job number exists,
    // letter case ignored.
    virtual QString AddOperator(const OperatorRow &row) = 0;

    // What `renshi-admin` gives where 工号管理 makes a one-time password: the hash of a
    // password the administrator chose (HashPassword's), or none at all (empty), with or
    // without a forced change at the next sign-in.
    struct GivenPassword {
        QString hash;
        bool mustChange = false;
    };
    // Refuses, as AddOperator would, a row the personnel table cannot keep (工号管理's value
    // rules) or whose job number exists: asked before a password is typed.
    virtual void CheckNewOperator(const OperatorRow &row) = 0;
    // AddOperator with `password` instead of a one-time one.
    virtual void AddOperatorWith(const OperatorRow &row, const GivenPassword &password) = 0;
    // Stores `password` for jobNo's operator and clears the failed sign-ins and the lock;
    // gives the job number as stored. "工号不存在!" when there is none.
    virtual QString SetPassword(const QString &jobNo, const GivenPassword &password) = 0;

    // Changes the name and identity of row.jobNo's operator; refused when that would leave
    // no operator whose identity may enter 系统维护.
    virtual void UpdateOperator(const OperatorRow &row) = 0;
    // A new one-time password, returned once; the account must change it.
    virtual QString ResetPassword(const QString &jobNo) = 0;
    // Clears the count of failed sign-ins and the lock.
    virtual void Unlock(const QString &jobNo) = 0;
    // Refused for `actingJobNo` itself ("不能删除自己的工号!") and for the last operator
    // whose identity may enter 系统维护 ("至少要保留一个能进入系统维护的工号!").
    virtual void DeleteOperator(const QString &jobNo, const QString &actingJobNo) = 0;
};

// A refusal of an account action, with the message the window shows as it stands.
class AccountRefusal : public std::exception {
public:
    explicit AccountRefusal(QString message) : message_(std::move(message)) {}
    const QString &Message() const { return message_; }
    const char *what() const noexcept override { return "account action refused"; }

private:
    QString message_;
};

// The book of the data directory `directory` (as DataDirectory() gives it).
std::unique_ptr<AccountBook> AccountBookAt(const QString &directory);
