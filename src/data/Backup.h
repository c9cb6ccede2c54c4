#pragma once

#include "Exceptions.h"

#include <QDateTime>
#include <QString>
#include <QVector>
#include <functional>

class DataStore;

// Backups of a data directory's tables. A backup is one folder "人事备份-<date>-<time>"
// (local time; "-2", "-3", … when that name is taken) holding the tables as table files in
// the files' layout, whichever store they came from, all of one moment, and a manifest
// (manifest.json) naming the source, the time, and each file's rows and SHA-256. A backup
// of either store restores into either.
//
// Both are recorded in the data directory's journal (数据备份, 数据恢复; 对象 the backup
// folder). The journal is history, never rolled back: a restore leaves the directory's own
// journal as it is (its rows included) and records itself there, in the same step as the
// tables (refused when the journal cannot be written); the backup's journal is put in place
// only where the table files have none.

// The manifest's format this program writes; a backup of a newer one is refused.
inline constexpr int kBackupFormat = 1;
inline const QString kBackupManifestName = QStringLiteral("manifest.json");

// The stores as a manifest names them.
inline const QString kBackupFromFiles = QStringLiteral("表文件");
inline const QString kBackupFromServer = QStringLiteral("服务器");

// Called while the work goes on: how much is done of `total`, which stays the same for one
// backup or restore. Returning false stops the work (EBackupCancelled), and nothing of it
// is left behind.
using BackupProgress = std::function<bool(qint64 done, qint64 total)>;

// The work was stopped by its progress callback; nothing of it was left.
class EBackupCancelled : public EDatabaseError {
public:
    EBackupCancelled();
};

struct BackupTable {
    QString table; // "人员"
    QString file;  // "人员.db", in the backup folder
    qint64 rows = 0;
    QString sha256; // of the file, lower-case hex
};

struct BackupManifest {
    int format = kBackupFormat;
    QString program;                      // "renshi 1.0.0"
    QDateTime time;                       // the moment of the tables, UTC
    QString store;                        // kBackupFromFiles or kBackupFromServer
    QString directory;                    // the data directory, for the files
    QString host, port, database, schema; // the server's, never a password
    QVector<BackupTable> tables;          // 人员, 身份, 权限, then 日志 when there was one

    // The source as the messages name it: the directory, or "host:port/database".
    QString Source() const;
    const BackupTable *Find(const QString &table) const;
};

struct BackupDone {
    QString folder; // the backup, without a trailing separator
    BackupManifest manifest;
    // Why the backup could not be recorded in the journal; empty when it was, or when there
    // is no journal. The backup is whole all the same.
    QString journalWarning;
};

// Backs up the tables of the data directory `directory` into a new folder in
// `destination`. On the files one connection reads all four in one read transaction,
// copied with the engine's backup API; on a server read directly (the owner's service
// file) one REPEATABLE READ, READ ONLY transaction, written as table files. Every copy
// passes the engine's integrity check before the folder gets its name (mode 0700, files
// 0600); until then it is a hidden folder beside, removed on any failure or cancel.
// Refused (EDatabaseError, nothing written): a destination that is missing, inside the
// data directory, or not writable (the system's reason along); a disk that fills up (the
// engine's message); a directory reached only through a server's functions (whose role may
// not read the password hashes).
BackupDone BackUpTables(const DataStore &store, const QString &destination,
                        const BackupProgress &progress = {});
BackupDone BackUpTables(const QString &directory, const QString &destination,
                        const BackupProgress &progress = {});

// Why a directory reached only through a server's functions is not backed up there, and
// who does it instead.
QString BackupNeedsOwnerRole();

// Reads the manifest of the backup `folder` and checks every file it names, changing
// nothing: a format this program knows, the three tables there, each file's SHA-256, the
// engine's integrity check and the rows. Throws EDatabaseError naming what does not hold.
BackupManifest CheckBackup(const QString &folder, const BackupProgress &progress = {});

struct RestoreDone {
    BackupManifest manifest;
    // The files: the folder in the data directory the tables moved into ("恢复前-…");
    // empty on a server, or where the directory held none.
    QString setAside;
    bool journalPutInPlace = false; // the backup's journal, where the files had none
    bool journalKept = false;       // the directory's own journal, left as it was
    bool journalLeftOut = false;    // the backup's journal, not restored: the server has none
};

// Restores the backup `folder` into the data directory `directory`, after CheckBackup
// passed. On the files the current tables move into "恢复前-<date>-<time>/" in the
// directory and the backup's take their place, all or nothing. On a server read directly
// the rows of the three tables are replaced in one transaction. Throws EDatabaseError;
// then nothing has changed.
RestoreDone RestoreTables(const QString &folder, const DataStore &store,
                          const BackupProgress &progress = {});
RestoreDone RestoreTables(const QString &folder, const QString &directory,
                          const BackupProgress &progress = {});
