#pragma once

#ifndef RENSHI_DATA_INTERNALS
#error "src/data/sqlite/ is private to renshi_data: include the headers at src/data's root"
#endif

#include <QByteArray>
#include <QHash>
#include <QString>
#include <sys/types.h>

struct sqlite3;
struct sqlite3_stmt;

// The system's error (errno) behind the engine's result `code` on `db`: that of a failed
// open, read or write, ENOSPC for a full disk, 0 for any other kind.
int SystemErrorOf(sqlite3 *db, int code);
// `code`, but SQLITE_CORRUPT where the engine refused the file's format: a schema format
// number out of range in the header is damage, not a usage error.
int FormatAsDamage(sqlite3 *db, int code);

// One SQLite connection to one table file. Statements are prepared once and kept; every
// use goes through a StatementUse, which resets the statement when the use ends, so that
// no read is left open between two operations (an open read holds a shared lock that
// would make another connection's write wait out the busy timeout).
class SqliteConnection {
public:
    SqliteConnection() = default;
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    // Opens an existing file (never creates one). Throws EDatabaseError.
    void Open(const QString &path, bool readOnly);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    const QString &Path() const { return path_; }
    // Whether the engine opened the file for reading only; known after a first statement.
    bool IsReadOnly() const;
    // False once the path names another file than the one opened (replaced or removed
    // meanwhile): writes would go to a file nobody sees any more.
    bool StillAtPath() const;

    sqlite3_stmt *Cached(const QByteArray &sql);
    void Execute(const char *sql);
    // Throws the engine's message for `resultCode` (or the connection's last error).
    [[noreturn]] void Fail(int resultCode) const;
    sqlite3 *Handle() const { return db_; }

private:
    sqlite3 *db_ = nullptr;
    QString path_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    QHash<QByteArray, sqlite3_stmt *> statements_;
};

// A use of a prepared statement: bind, step, read; resets and clears it at the end.
class StatementUse {
public:
    StatementUse(SqliteConnection &connection, sqlite3_stmt *statement)
        : connection_(connection), statement_(statement) {}
    StatementUse(SqliteConnection &connection, const QByteArray &sql)
        : StatementUse(connection, connection.Cached(sql)) {}
    ~StatementUse();
    StatementUse(const StatementUse &) = delete;
    StatementUse &operator=(const StatementUse &) = delete;

    void BindText(int parameter, const QString &text);
    void BindInt(int parameter, qint64 value);
    bool Step(); // true for a row, false when done; throws on failure
    // As Step, but a value longer than the connection's length limit ends the rows and
    // sets `tooBig` instead of failing.
    bool StepUnlessTooBig(bool &tooBig);
    sqlite3_stmt *Get() const { return statement_; }

private:
    void Check(int resultCode);
    SqliteConnection &connection_;
    sqlite3_stmt *statement_;
};

// A statement used once (the write statements, whose column lists vary).
class OneOffStatement {
public:
    OneOffStatement(SqliteConnection &connection, const QByteArray &sql);
    ~OneOffStatement();
    OneOffStatement(const OneOffStatement &) = delete;
    OneOffStatement &operator=(const OneOffStatement &) = delete;
    sqlite3_stmt *Get() const { return statement_; }

private:
    sqlite3_stmt *statement_ = nullptr;
};
