#include "SqliteConnection.h"

#include "EngineMessages.h"
#include "Exceptions.h"
#include "TableFileChecks.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kBusyTimeoutMs = 3000;

// 0 when this process may write `path`, else the system's reason (EACCES, EROFS, ...).
int WriteRefusal(const QString &path) {
    return access(QFile::encodeName(path).constData(), W_OK) == 0 ? 0 : errno;
}

QString DirectoryOf(const QString &path) {
    return QFileInfo(path).absolutePath();
}

// A write cut off mid-commit leaves a hot journal, which the engine rolls back on the next
// read, but only through a connection that may write the file and its directory.
bool CanRecoverJournal(const QString &path) {
    return WriteRefusal(path) == 0 && WriteRefusal(DirectoryOf(path)) == 0;
}

} // namespace

int SystemErrorOf(sqlite3 *db, int code) {
    // The engine keeps the last system error of a failed open or read/write call, and keeps
    // it past later errors of other kinds: it belongs only to those two kinds.
    switch (code & 0xff) {
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
        return db != nullptr ? sqlite3_system_errno(db) : 0;
    case SQLITE_FULL:
        return ENOSPC;
    default:
        return 0;
    }
}

int FormatAsDamage(sqlite3 *db, int code) {
    if (code == SQLITE_ERROR && db != nullptr &&
        std::strcmp(sqlite3_errmsg(db), "unsupported file format") == 0)
        return SQLITE_CORRUPT;
    return code;
}

SqliteConnection::~SqliteConnection() {
    Close();
}

void SqliteConnection::Open(const QString &path, bool readOnly) {
    Close();
    // Checked before the engine opens anything: opening a FIFO blocks.
    TableFileChecks::RefuseUnlessRegularFile(path);
    // A reader asked for still opens for writing where it may, so that an interrupted
    // write is rolled back instead of the table being called read-only; the table object
    // then keeps it from writing.
    const bool engineReadOnly = readOnly && !CanRecoverJournal(path);
    const int flags = (engineReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                      SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOFOLLOW;
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(TableFileChecks::PathToOpen(path)).constData(), &db,
                             flags, nullptr);
    if (rc == SQLITE_OK)
        rc = TableFileChecks::HardenConnection(db);
    if (rc != SQLITE_OK) {
        const int systemError = SystemErrorOf(db, rc);
        sqlite3_close_v2(db);
        // A link put in place of the file since the check above.
        if (rc == SQLITE_CANTOPEN_SYMLINK)
            throw EDatabaseError(EngineMessage::NotRegularFile(path));
        throw EDatabaseError(EngineMessage::ForResult(rc, path), systemError);
    }
    db_ = db;
    path_ = path;
    struct stat status {};
    if (stat(QFile::encodeName(path).constData(), &status) == 0) {
        device_ = status.st_dev;
        inode_ = status.st_ino;
    }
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

bool SqliteConnection::StillAtPath() const {
    struct stat status {};
    return stat(QFile::encodeName(path_).constData(), &status) == 0 && status.st_dev == device_ &&
           status.st_ino == inode_;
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
    int code = resultCode != SQLITE_OK ? resultCode : sqlite3_extended_errcode(db_);
    // The file itself is open and readable here: a journal that cannot be made beside it
    // means the directory is closed to writing.
    if ((code & 0xff) == SQLITE_CANTOPEN || code == SQLITE_READONLY_DIRECTORY) {
        if (const int refusal = WriteRefusal(DirectoryOf(path_)))
            throw EDatabaseError(EngineMessage::DirectoryNotWritable(path_), refusal);
    }
    code = FormatAsDamage(db_, code);
    throw EDatabaseError(EngineMessage::ForResult(code, path_), SystemErrorOf(db_, code));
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

bool StatementUse::StepUnlessTooBig(bool &tooBig) {
    const int rc = sqlite3_step(statement_);
    tooBig = rc == SQLITE_TOOBIG;
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE || tooBig)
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
