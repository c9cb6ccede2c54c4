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

// The calls below are for a data directory whose server checks passwords itself
// (DataStore::NeedsSignIn); elsewhere they throw EDatabaseError, and the account book
// (src/accounts) works on the personnel table instead.

// Whether any personnel row has this job number, ignoring ASCII letter case.
bool JobNumberExistsAt(const QString &directory, const QString &jobNumber);
// Checks the password of the first operator with this job number; on success this process
// holds that operator's session on the server from now on.
SignInOutcome SignInAt(const QString &directory, const QString &jobNumber, const QString &password);
// Whether "口令" reads a mark ('*') where a password is set and no value where none is, so
// that an account without one shows; where not, it reads no value for everyone.
bool MarksPasswordsAt(const QString &directory);

// Ends every session this process holds on a server (signing out, the program's end).
// Never throws: a server that cannot be reached ends the session by itself in time.
void EndSessions();

// Where the server's own functions keep the operators' accounts (a server upgraded by this
// version; false on any other store): the limit on failed sign-ins, the password change and
// 工号管理's actions, on the signed-in operator's session. Throws EDatabaseError when the server
// cannot be asked.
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
