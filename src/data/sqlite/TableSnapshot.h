#pragma once

#ifndef RENSHI_DATA_INTERNALS
#error "src/data/sqlite/ is private to renshi_data: include the headers at src/data's root"
#endif

#include "SqliteConnection.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <functional>

namespace sqlite {

// How the snapshot waits for a file a writer is committing: the first file of a round as
// long as a table object would, holding no other; each further one only a moment.
struct LockWait {
    qint64 patienceMs = 0; // for the file being taken
    QElapsedTimer clock;   // since the first round
    QElapsedTimer waiting; // for the file being taken
};

// The table files of a data directory read as one moment: one connection, the files after
// the first ATTACHed to it, and one read transaction across all of them, taken file by
// file in the order given. A writer commits the files of one write in its connection's
// order, holding each until all are written; taking them in the same order (the journal
// last, as every table object attaches it) never waits for one that such a writer holds
// while it waits for one held here. A writer of another order is let through: a file that
// stays busy for more than a moment lets all go, and the next round starts with it.
class TableSnapshot {
public:
    // `files`: the paths, each holding the table of the same index in `tables`. Throws
    // EDatabaseError naming the file at fault (missing, no table file, without its table,
    // locked past the busy timeout); EBackupCancelled when `stillWanted` says so meanwhile.
    TableSnapshot(const QStringList &files, const QStringList &tables,
                  const std::function<bool()> &stillWanted);
    ~TableSnapshot();
    TableSnapshot(const TableSnapshot &) = delete;
    TableSnapshot &operator=(const TableSnapshot &) = delete;

    // The size of file `index` in the snapshot.
    qint64 Bytes(int index);
    // Copies file `index` into the new file `target` (mode 0600) with the engine's backup
    // API, reading inside the snapshot's transaction. `copied` is told the bytes copied
    // after each step; false stops the copy (EBackupCancelled). The caller puts the copy on
    // the disk. Throws EDatabaseError: the engine's message, naming the copy when writing it
    // failed (a full disk) and the table file when reading did.
    void CopyTo(int index, const QString &target, const std::function<bool(qint64)> &copied);
    // Ends the read transaction, so that writers need wait no longer.
    void End();

private:
    QByteArray Schema(int index) const;
    [[noreturn]] void Fail(int resultCode, int index) const;
    // Takes the shared lock of every file, file `first` first: -1 when all are held, else
    // the index of a file found busy, with none held.
    int TakeReadLocks(const QStringList &tables, int first, LockWait &wait);

    SqliteConnection connection_;
    QStringList files_;
    bool reading_ = false;
};

// The write lock of a table file (BEGIN IMMEDIATE), held while the file is moved away, so
// that no writer is halfway through it and a write cut off before is rolled back first. A
// file the engine cannot write at all (damaged, no table file, read-only) is not locked:
// no program writes it either. Throws EDatabaseError when another program holds the lock
// past the busy timeout.
class TableWriteLock {
public:
    explicit TableWriteLock(const QString &path);
    ~TableWriteLock();
    TableWriteLock(const TableWriteLock &) = delete;
    TableWriteLock &operator=(const TableWriteLock &) = delete;

private:
    sqlite3 *db_ = nullptr;
};

// Checks the table file `path` without writing to it: the engine's integrity check, the
// plain table `table` in it, and its rows, which are returned. `stillWanted` is asked
// while the check runs; false stops it (EBackupCancelled). Throws EDatabaseError with the
// engine's message naming the file.
qint64 CheckTableCopy(const QString &path, const QString &table,
                      const std::function<bool()> &stillWanted);

} // namespace sqlite
