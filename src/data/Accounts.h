#pragma once

#include <QString>
#include <optional>

// Signing an operator in. On the table files and on a server whose tables the program
// reads directly, the login window checks the password itself against "口令". A store
// that reaches the server only through the server's own functions never sees "口令":
// the server checks the password and answers with the operator's name and identity, and
// the program then holds a session that every later read and write takes.
struct SignInOutcome {
    enum class Status {
        NoSuchNumber,
        WrongPassword,
        SignedIn,
        Throttled, // refused without a check: too many failures, secondsLeft to wait
        Locked,    // refused without a check until an administrator unlocks the account
    };
    Status status = Status::NoSuchNumber;
    // What the login window keeps of the signed-in operator; empty otherwise.
    QString jobNumber; // as stored
    QString name;
    QString levelNumber;
    QString levelName;
    // Signed in, but a new password must be chosen before the main window shows.
    bool mustChange = false;
    int secondsLeft = 0; // Throttled: whole seconds, at least 1
    // mustChange on a server that keeps the accounts: the stamp of the stored password
    // that the forced change compares against (StoreOwnPasswordAt); never the value itself.
    QString passwordStamp;
    // The journal could not take the record of this attempt, which went ahead all the
    // same: why, for the login window to warn once. Empty when it was recorded, or where
    // there is no journal.
    QString journalWarning;
};

// What a store that checks passwords itself offers the login window.
class AccountCheck {
public:
    // Whether any personnel row has this job number, ignoring ASCII letter case.
    virtual bool JobNumberExists(const QString &jobNumber) = 0;
    // Checks the password of the first operator with this job number; on success this
    // process holds that operator's session on the server from now on.
    virtual SignInOutcome SignIn(const QString &jobNumber, const QString &password) = 0;

protected:
    ~AccountCheck() = default;
};

// Signs `jobNumber` in on the tables of the data directory `directory`, for a tool: on a
// server that checks passwords itself there, elsewhere against "口令" of the personnel
// table (the job number ignoring ASCII letter case, the password exact). Throws
// EDatabaseError when the table cannot be read.
SignInOutcome SignInAt(const QString &directory, const QString &jobNumber, const QString &password);

// True when the tables of `directory` are reached only through a server's own functions,
// which serve nobody before an operator has signed in. Throws EDatabaseError when the
// server cannot be asked.
bool SignInNeeded(const QString &directory);

// Ends every session this process holds on a server (signing out, the program's end).
// Never throws: a server that cannot be reached ends the session by itself in time.
void EndSessions();

// Where the server's own functions keep the operators' accounts (a server upgraded by this
// version): the limit on failed sign-ins, the password change and 工号管理's actions, on
// the signed-in operator's session. Throws EDatabaseError when the server cannot be asked.
bool ServerKeepsAccounts(const QString &directory);

// The signed-in operator's own password on such a server: checked under the limit on
// failed sign-ins (a mismatch counts as one), and replaced by a compare-and-set on an
// opaque stamp of the stored value.
struct OwnPasswordCheck {
    enum class Status { Matches, Mismatch, Throttled, Locked };
    Status status = Status::Mismatch;
    int secondsLeft = 0; // Throttled
    QString stamp;       // Matches: the stored value's stamp
};
OwnPasswordCheck CheckOwnPasswordAt(const QString &directory, const QString &password);
// Stores `newHash` (HashPassword's) in place of the value `stamp` names and clears the
// forced change: the new value's stamp, or nothing when the stored value is another now.
std::optional<QString> StoreOwnPasswordAt(const QString &directory, const QString &stamp,
                                          const QString &newHash);

// 工号管理's actions on such a server, for a signed-in operator who may enter 系统维护; the
// one-time passwords are made here and only their hashes sent. The server's refusals throw
// EAccountRefused with the message to show.
struct OperatorValues {
    QString jobNo;
    QString name;
    QString levelNo;
    QString levelName;
};
void AddOperatorAt(const QString &directory, const OperatorValues &row, const QString &hash);
void UpdateOperatorAt(const QString &directory, const OperatorValues &row);
void ResetPasswordAt(const QString &directory, const QString &jobNo, const QString &hash);
void UnlockOperatorAt(const QString &directory, const QString &jobNo);
void DeleteOperatorAt(const QString &directory, const QString &jobNo);
