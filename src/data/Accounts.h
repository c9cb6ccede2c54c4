#pragma once

#include <QString>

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
