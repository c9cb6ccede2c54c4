#pragma once

#ifndef RENSHI_DATA_INTERNALS
#error "src/data/postgres/ is private to renshi_data: include the headers at src/data's root"
#endif

#include "Accounts.h"
#include "PgConnection.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace postgres {

// The operator's session on the server that one service file names, for this process.
// The server ties a session to the one backend (connection) that signed in: a token
// used on any other connection is refused. So every table object of that service file
// shares this one connection instead of holding its own; a second connection would hold
// no session. After the connection is made again (the server restarted, the network
// dropped) the server refuses the old session by itself, and the next action says so.
//
// The token lives here only, in memory: it is never written, logged or shown, and it is
// wiped when the session ends.
class ServerSession {
public:
    // The session object of the service file at `serviceFile`, connected. Throws the
    // connection's message when the server cannot be reached.
    static ServerSession &For(const QString &serviceFile);
    // Ends every session of this process; never throws.
    static void EndAll();

    PgConnection &Connection() { return connection_; }
    // The schema of the server's functions, quoted, as statements name it.
    const QByteArray &Api() const { return api_; }
    // The token as the functions take it (bytea); empty without a session, which the
    // server refuses as it refuses any other unknown session.
    QVariant Token() const;
    bool SignedIn() const { return !token_.isEmpty(); }
    // Whether the server answers a lookup and the table's write count in one call
    // (locate_row); servers made by an earlier version answer them one by one.
    bool LocatesInOneCall() const { return locatesInOneCall_; }
    // Whether the server keeps the accounts itself (sign_in_at and the account functions);
    // servers made by an earlier version sign in with sign_in alone.
    bool KeepsAccounts() const { return keepsAccounts_; }
    // Whether the server's functions are this version's: they record the journal and serve
    // it (journal_count, journal_rows), sign in naming the system user (sign_in_as), and
    // mark a password that is set ('*' in "口令").
    bool ServesJournal() const { return servesJournal_; }
    // Whether the tables schema has a journal; false on a server whose functions serve none.
    bool HasJournal();

    bool JobNumberExists(const QString &jobNumber);
    SignInOutcome SignIn(const QString &jobNumber, const QString &password);
    OwnPasswordCheck CheckOwnPassword(const QString &password);
    std::optional<QString> StoreOwnPassword(const QString &stamp, const QString &newHash);
    // Runs the account function `call` ("add_operator($1, $2, ...)", $1 the token) with
    // `values` after the token.
    void AccountAction(const QByteArray &call, const QVector<QVariant> &values);
    void End();

    // The one store whose write transaction the shared connection is in, or nullptr: a
    // second store's BeginWrite meanwhile would run inside the first one's transaction.
    const void *writer = nullptr;

private:
    explicit ServerSession(QString serviceFile) : serviceFile_(std::move(serviceFile)) {}
    void EnsureOpen();
    // Keeps `token` as the session, ending the one held before.
    void Keep(QByteArray token);

    QString serviceFile_;
    PgConnection connection_;
    QByteArray api_;
    QByteArray token_;
    bool locatesInOneCall_ = false;
    bool keepsAccounts_ = false;
    bool servesJournal_ = false;
};

} // namespace postgres
