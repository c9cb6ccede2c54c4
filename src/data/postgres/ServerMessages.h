#pragma once

#ifndef RENSHI_DATA_INTERNALS
#error "src/data/postgres/ is private to renshi_data: include the headers at src/data's root"
#endif

#include <QString>

// The server store's messages, in Chinese. Each names the server by host, port and
// database (never the password), as the file store's messages name the file.
struct ServerName {
    QString host;
    QString port;
    QString database;
    QString Shown() const;
};

namespace ServerMessage {
QString Unreachable(const ServerName &server);
QString Refused(const ServerName &server, const QString &reason);
QString LoginRefused(const ServerName &server, const QString &user);
QString NoService(const QString &serviceFile);
QString ServiceFileUnreadable(const QString &serviceFile);
QString PasswordReadableByOthers(const QString &serviceFile);
QString BothStores(const QString &serviceFile, const QString &tableFiles);
QString NoDatabase(const ServerName &server);
QString WithoutTable(const ServerName &server, const QString &table);
QString WithoutRowNumbers(const ServerName &server, const QString &table);
QString RowNumbersNotIntegers(const ServerName &server, const QString &table);
QString RowGone(const ServerName &server, const QString &table);
// A load meant for empty tables found rows in `table`.
QString HoldsRows(const ServerName &server, const QString &table);
QString Dropped(const ServerName &server);
// The server refused the operator's session: none, signed out, too old, or not this
// connection's (made again since the sign-in).
QString SessionEnded(const ServerName &server);
// The signed-in operator may not write `table` now.
QString NoRight(const ServerName &server, const QString &table);
// The server's functions do not serve this request on `table`.
QString NotServed(const ServerName &server, const QString &table);
// The journal refused the row of a change, which is not stored.
QString JournalRefused(const ServerName &server);
// The tables schema has no journal to read or prune.
QString NoJournal(const ServerName &server);
// The signed-in operator may not read the journal.
QString NoJournalRight(const ServerName &server);
// Another table object holds a write transaction on the one connection of the session.
QString WriteUnderway(const ServerName &server, const QString &table);
// The message for a failed statement, from its SQLSTATE code.
QString ForState(const QByteArray &sqlState, const ServerName &server, const QString &table);
} // namespace ServerMessage
