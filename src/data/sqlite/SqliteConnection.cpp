#include "SqliteConnection.h"

#include "EngineMessages.h"
#include "Exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace {
constexpr int kBusyTimeoutMs = 3000;
} // namespace

SqliteConnection::~SqliteConnection() {
    Close();
}

void SqliteConnection::Open(const QString &path, bool readOnly) {
    Close();
    const QFileInfo info(path);
    if (!info.exists())
        throw EDatabaseError(EngineMessage::Missing(path));
    if (info.isDir())
        throw EDatabaseError(EngineMessage::ForResult(SQLITE_CANTOPEN, path));
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                      SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);
        throw EDatabaseError(EngineMessage::ForResult(rc, path));
    }
    db_ = db;
    path_ = path;
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

void SqliteConnection::Close() {
    for (sqlite3_stmt *statement : std::as_const(statements_))
        sqlite3_finalize(statement);
    statements_.clear();
    if (db_ != nullptr)
        sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool SqliteConnection::IsReadOnly() const {
    return db_ != nullptr && sqlite3_db_readonly(db_, "main") == 1;
}

sqlite3_stmt *SqliteConnection::Cached(const QByteArray &sql) {
    if (sqlite3_stmt *statement = statements_.value(sql))
        return statement;
    sqlite3_stmt *statement = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql.constData(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        Fail(rc);
    }
    statements_.insert(sql, statement);
    return statement;
}

void SqliteConnection::Execute(const char *sql) {
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        Fail(rc);
}

void SqliteConnection::Fail(int resultCode) const {
    const int code = resultCode != SQLITE_OK ? resultCode : sqlite3_extended_errcode(db_);
    throw EDatabaseError(EngineMessage::ForResult(code, path_));
}

StatementUse::~StatementUse() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

void StatementUse::Check(int resultCode) {
    if (resultCode != SQLITE_OK)
        connection_.Fail(resultCode);
}

void StatementUse::BindText(int parameter, const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    Check(sqlite3_bind_text64(statement_, parameter, utf8.constData(),
                              static_cast<sqlite3_uint64>(utf8.size()), SQLITE_TRANSIENT,
                              SQLITE_UTF8));
}

void StatementUse::BindInt(int parameter, qint64 value) {
    Check(sqlite3_bind_int64(statement_, parameter, value));
}

bool StatementUse::Step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    connection_.Fail(rc);
}

OneOffStatement::OneOffStatement(SqliteConnection &connection, const QByteArray &sql) {
    const int rc = sqlite3_prepare_v2(connection.Handle(), sql.constData(),
                                      static_cast<int>(sql.size()), &statement_, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement_);
        statement_ = nullptr;
        connection.Fail(rc);
    }
}

OneOffStatement::~OneOffStatement() {
    sqlite3_finalize(statement_);
}

QByteArray QuotedIdentifier(const QString &name) {
    QByteArray quoted = name.toUtf8();
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}
