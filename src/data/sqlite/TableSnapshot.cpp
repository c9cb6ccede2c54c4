#include "TableSnapshot.h"

#include "Backup.h"
#include "EngineMessages.h"
#include "Exceptions.h"
#include "SqlText.h"
#include "TableFileChecks.h"
#include "backup/Folders.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <chrono>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

namespace sqlite {

namespace {
// How long the snapshot waits for writers to let every file be read at once, as a table
// object waits for a lock.
constexpr int kLockWaitMs = 3000;
constexpr int kPagesPerStep = 2048;

QString ColumnText(sqlite3_stmt *statement, int column) {
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                             sqlite3_column_bytes(statement, column));
}

bool Busy(int rc) {
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

// How long a file after the first of a round is waited for.
constexpr qint64 kMomentMs = 20;

int OnBusy(void *context, int count) {
    auto *wait = static_cast<LockWait *>(context);
    if (count == 0)
        wait->waiting.start();
    if (wait->waiting.elapsed() > wait->patienceMs || wait->clock.elapsed() > kLockWaitMs)
        return 0;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
    return 1;
}

// A read-error code of the source side of a backup step, against one of writing the copy.
bool ReadingFailed(int rc) {
    return rc == SQLITE_IOERR_READ || rc == SQLITE_IOERR_SHORT_READ ||
           (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
}

// A connection of its own to a file that is only ever read or only ever made.
class OwnConnection {
public:
    OwnConnection(const QString &path, int flags) : path_(path) {
        const int rc = sqlite3_open_v2(
            QFile::encodeName(TableFileChecks::PathToOpen(path)).constData(), &db_,
            flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOFOLLOW, nullptr);
        Check(rc == SQLITE_OK ? TableFileChecks::HardenConnection(db_) : rc);
        sqlite3_extended_result_codes(db_, 1);
    }
    ~OwnConnection() { sqlite3_close_v2(db_); }
    OwnConnection(const OwnConnection &) = delete;
    OwnConnection &operator=(const OwnConnection &) = delete;

    sqlite3 *Handle() const { return db_; }
    void Check(int rc) const {
        if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
            return;
        if ((rc & 0xff) == SQLITE_INTERRUPT)
            throw EBackupCancelled();
        rc = FormatAsDamage(db_, rc);
        throw EDatabaseError(EngineMessage::ForResult(rc, path_), SystemErrorOf(db_, rc));
    }
    void Execute(const char *sql) const {
        const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        Check(rc == SQLITE_OK ? rc : sqlite3_extended_errcode(db_));
    }

private:
    QString path_;
    sqlite3 *db_ = nullptr;
};

// One statement, finalized when it goes.
class Statement {
public:
    Statement(sqlite3 *db, const QByteArray &sql) {
        rc_ = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement_, nullptr);
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    int Prepared() const { return rc_; }
    sqlite3_stmt *Get() const { return statement_; }
    int Step() const { return sqlite3_step(statement_); }

private:
    sqlite3_stmt *statement_ = nullptr;
    int rc_ = SQLITE_OK;
};
} // namespace

TableSnapshot::TableSnapshot(const QStringList &files, const QStringList &tables,
                             const std::function<bool()> &stillWanted)
    : files_(files) {
    for (const QString &file : files)
        TableFileChecks::RefuseUnlessRegularFile(file);
    connection_.Open(files.first(), true);
    sqlite3 *db = connection_.Handle();
    for (int i = 1; i < files.size(); ++i) {
        Statement attach(db, "ATTACH DATABASE ?1 AS " + Schema(i));
        if (attach.Prepared() != SQLITE_OK)
            Fail(sqlite3_extended_errcode(db), i);
        const QByteArray path = TableFileChecks::PathToOpen(files[i]).toUtf8();
        sqlite3_bind_text(attach.Get(), 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
        const int rc = attach.Step();
        if (rc != SQLITE_DONE)
            Fail(sqlite3_extended_errcode(db), i);
    }
    LockWait wait;
    sqlite3_busy_handler(db, OnBusy, &wait);
    wait.clock.start();
    int first = 0;
    for (;;) {
        first = TakeReadLocks(tables, first, wait);
        if (first < 0)
            break;
        if (stillWanted && !stillWanted())
            throw EBackupCancelled();
        if (wait.clock.elapsed() > kLockWaitMs)
            throw EDatabaseError(EngineMessage::ForResult(SQLITE_BUSY, files[first]));
    }
    sqlite3_busy_handler(db, nullptr, nullptr);
}

TableSnapshot::~TableSnapshot() {
    if (reading_)
        sqlite3_exec(connection_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

QByteArray TableSnapshot::Schema(int index) const {
    return index == 0 ? QByteArray("main") : "t" + QByteArray::number(index);
}

void TableSnapshot::Fail(int resultCode, int index) const {
    sqlite3 *db = connection_.Handle();
    const int code =
        FormatAsDamage(db, resultCode != SQLITE_OK ? resultCode : sqlite3_extended_errcode(db));
    throw EDatabaseError(EngineMessage::ForResult(code, files_[index]), SystemErrorOf(db, code));
}

int TableSnapshot::TakeReadLocks(const QStringList &tables, int first, LockWait &wait) {
    sqlite3 *db = connection_.Handle();
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(SQLITE_OK, 0);
    reading_ = true;
    QVector<int> order{first};
    for (int i = 0; i < files_.size(); ++i) {
        if (i != first)
            order << i;
    }
    for (const int i : std::as_const(order)) {
        wait.patienceMs = i == first ? kLockWaitMs : kMomentMs;
        // Reading the file's schema takes its shared lock, held until the transaction ends.
        Statement find(db, "SELECT name FROM " + Schema(i) +
                               ".sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
        int rc = find.Prepared();
        if (rc == SQLITE_OK) {
            const QByteArray name = tables[i].toUtf8();
            sqlite3_bind_text(find.Get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            rc = find.Step();
        }
        if (rc == SQLITE_ROW)
            continue;
        const int code = rc == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        reading_ = false;
        if (rc == SQLITE_DONE)
            throw EDatabaseError(EngineMessage::WithoutTable(files_[i], tables[i]));
        if (Busy(code))
            return i;
        Fail(code, i);
    }
    return -1;
}

qint64 TableSnapshot::Bytes(int index) {
    sqlite3 *db = connection_.Handle();
    qint64 bytes = 1;
    for (const char *pragma : {".page_count", ".page_size"}) {
        Statement query(db, "PRAGMA " + Schema(index) + pragma);
        if (query.Prepared() != SQLITE_OK || query.Step() != SQLITE_ROW)
            Fail(sqlite3_extended_errcode(db), index);
        bytes *= sqlite3_column_int64(query.Get(), 0);
    }
    return bytes;
}

void TableSnapshot::CopyTo(int index, const QString &target,
                           const std::function<bool(qint64)> &copied) {
    qint64 pageSize = 0;
    {
        Statement query(connection_.Handle(), "PRAGMA " + Schema(index) + ".page_size");
        if (query.Prepared() != SQLITE_OK || query.Step() != SQLITE_ROW)
            Fail(sqlite3_extended_errcode(connection_.Handle()), index);
        pageSize = sqlite3_column_int64(query.Get(), 0);
    }
    ::close(backup::CreateFile(target, 0600));
    {
        OwnConnection copy(target, SQLITE_OPEN_READWRITE);
        // The copy is new and private until it is checked and named: no journal is kept
        // while it is written, and it goes to the disk once, at the end.
        copy.Execute("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF");
        sqlite3_backup *backup =
            sqlite3_backup_init(copy.Handle(), "main", connection_.Handle(), Schema(index));
        if (!backup)
            copy.Check(sqlite3_extended_errcode(copy.Handle()));
        int rc = SQLITE_OK;
        bool stopped = false;
        while (rc == SQLITE_OK || Busy(rc)) {
            rc = sqlite3_backup_step(backup, kPagesPerStep);
            const qint64 done =
                qint64(sqlite3_backup_pagecount(backup) - sqlite3_backup_remaining(backup)) *
                pageSize;
            if (copied && !copied(done)) {
                stopped = true;
                break;
            }
            if (Busy(rc))
                QThread::msleep(1);
        }
        sqlite3_backup_finish(backup);
        if (stopped)
            throw EBackupCancelled();
        if (rc != SQLITE_DONE) {
            if (ReadingFailed(rc))
                Fail(rc, index);
            copy.Check(rc);
        }
        // Whatever journal mode the table file had, the copy is an ordinary table file.
        copy.Execute("PRAGMA journal_mode=DELETE");
    }
}

void TableSnapshot::End() {
    if (reading_ &&
        sqlite3_exec(connection_.Handle(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(SQLITE_OK, 0);
    reading_ = false;
}

TableWriteLock::TableWriteLock(const QString &path) {
    TableFileChecks::RefuseUnlessRegularFile(path);
    int rc = sqlite3_open_v2(QFile::encodeName(TableFileChecks::PathToOpen(path)).constData(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE |
                                 SQLITE_OPEN_NOFOLLOW,
                             nullptr);
    if (rc == SQLITE_OK)
        rc = TableFileChecks::HardenConnection(db_);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db_, kLockWaitMs);
        rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            rc = sqlite3_extended_errcode(db_);
    }
    if (Busy(rc)) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw EDatabaseError(EngineMessage::ForResult(rc, path));
    }
}

TableWriteLock::~TableWriteLock() {
    if (db_)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db_);
}

qint64 CheckTableCopy(const QString &path, const QString &table,
                      const std::function<bool()> &stillWanted) {
    TableFileChecks::RefuseUnlessRegularFile(path);
    OwnConnection check(path, SQLITE_OPEN_READONLY);
    sqlite3 *db = check.Handle();
    const std::function<bool()> *wanted = stillWanted ? &stillWanted : nullptr;
    sqlite3_progress_handler(
        db, 20000,
        [](void *context) -> int {
            const auto *asked = static_cast<const std::function<bool()> *>(context);
            return asked && !(*asked)() ? 1 : 0;
        },
        const_cast<std::function<bool()> *>(wanted));
    {
        Statement integrity(db, "PRAGMA integrity_check(1)");
        const int rc = integrity.Prepared() == SQLITE_OK ? integrity.Step() : integrity.Prepared();
        if (rc != SQLITE_ROW)
            check.Check(sqlite3_extended_errcode(db));
        if (ColumnText(integrity.Get(), 0) != QLatin1String("ok"))
            check.Check(SQLITE_CORRUPT);
    }
    {
        // The engine's own list of tables tells a view or a virtual one, however spelt.
        Statement kind(db,
                       "SELECT type FROM pragma_table_list WHERE schema = 'main' AND name = ?1");
        const QByteArray name = table.toUtf8();
        if (kind.Prepared() != SQLITE_OK)
            check.Check(sqlite3_extended_errcode(db));
        sqlite3_bind_text(kind.Get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        const int rc = kind.Step();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            check.Check(sqlite3_extended_errcode(db));
        if (rc != SQLITE_ROW)
            throw EDatabaseError(EngineMessage::WithoutTable(path, table));
        if (ColumnText(kind.Get(), 0) != QLatin1String("table"))
            throw EDatabaseError(EngineMessage::NotPlainTable(path, table));
    }
    Statement count(db, "SELECT count(*) FROM " + QuotedIdentifier(table));
    const int rc = count.Prepared() == SQLITE_OK ? count.Step() : count.Prepared();
    if (rc != SQLITE_ROW)
        check.Check(sqlite3_extended_errcode(db));
    return sqlite3_column_int64(count.Get(), 0);
}

} // namespace sqlite
