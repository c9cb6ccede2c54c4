#pragma once

#include "ServerMessages.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>
#include <vector>

struct pg_conn;
struct pg_result;

// One answer of the server; freed when it goes away.
class PgResult {
public:
    explicit PgResult(pg_result *result);
    int Rows() const;
    int Columns() const;
    bool IsNull(int row, int column) const;
    QString Text(int row, int column) const;
    qint64 Integer(int row, int column) const;
    // Every row's integer in `column`.
    std::vector<qint64> Integers(int column) const;
    // Rows the statement changed (UPDATE, DELETE).
    qint64 Changed() const;

private:
    std::shared_ptr<pg_result> result_;
};

// One connection to the server a service file names. Every statement goes through Exec
// with its values bound as parameters. A connection that was lost is made again by the
// next statement; Generation() tells a store that it may have missed others' writes.
class PgConnection {
public:
    PgConnection() = default;
    ~PgConnection();
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    // Connects with the section [renshi] of `serviceFile`. Throws EDatabaseError.
    void Open(const QString &serviceFile);
    void Close();
    // Names the table in messages about failed statements.
    void SetSubject(const QString &table) { subject_ = table; }

    PgResult Exec(const QByteArray &sql, const QVector<QVariant> &parameters = {});
    // What a role's password is stored as on the server (its SCRAM verifier, by the
    // server's password_encryption), made here so that the password itself is never sent
    // in a statement. Throws EDatabaseError.
    QByteArray PasswordVerifier(const QString &role, const QByteArray &password);
    // For ROLLBACK after a failure, and settings: never throws.
    void ExecQuietly(const char *sql);
    const ServerName &Server() const { return server_; }
    int Generation() const { return generation_; }

private:
    void Connect();
    void EnsureConnected();

    pg_conn *conn_ = nullptr;
    QString serviceFile_;
    QString idleKey_; // the service file as it was when this connection was made
    QString subject_;
    ServerName server_;
    int generation_ = 0;
    bool inTransaction_ = false; // between a BEGIN and its COMMIT or ROLLBACK
};
