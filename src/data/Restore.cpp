// Restoring a backup: checked whole first, then put in place all or nothing.
#include "Backup.h"

#include "DataStore.h"
#include "Journal.h"
#include "Schema.h"
#include "ServerLoad.h"
#include "TableCopy.h"
#include "backup/Check.h"
#include "backup/Folders.h"
#include "backup/Manifest.h"
#include "backup/Sha256.h"
#include "sqlite/PendingRecord.h"
#include "sqlite/TableFileChecks.h"
#include "sqlite/TableSnapshot.h"
#include "sqlite/WaitingRecords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kSetAsidePrefix = QStringLiteral("恢复前");

QString NothingChanged(const QString &message) {
    return message + QStringLiteral("；什么也没有改");
}

// The group of a shared data directory (set-group-ID), which its files take; -1 elsewhere.
gid_t SharedGroup(const QString &directory) {
    struct stat status {};
    if (::stat(QFile::encodeName(directory).constData(), &status) == 0 &&
        (status.st_mode & S_ISGID) != 0)
        return status.st_gid;
    return gid_t(-1);
}

// Copies the backup's file into the staging folder as a table file of the data directory
// (its mode and group), checking that what was copied is what the manifest names.
void Stage(const QString &from, const QString &to, const BackupTable &table,
           const QString &directory, backup::Progress &progress, qint64 before, qint64 total) {
    const int fd = backup::CreateFile(to, TableFileChecks::NewTableFileMode(directory));
    QString sha256;
    try {
        const gid_t group = SharedGroup(directory);
        if (group != gid_t(-1) && ::fchown(fd, uid_t(-1), group) != 0)
            throw EDatabaseError(backup::CannotWrite(directory), errno);
        sha256 = backup::FileSha256(
            from, [&](qint64 read) { return progress.Report(before + read, total); }, fd, to);
        if (::fsync(fd) != 0)
            throw EDatabaseError(backup::CannotWrite(directory), errno);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    if (sha256 != table.sha256)
        throw EDatabaseError(backup::AboutBackup(QFileInfo(from).path()) +
                             QStringLiteral(" 中的文件 %1 在检查之后被改动了").arg(table.file));
}

// The files a table leaves behind when it moves: the engine's journals beside it.
QStringList Companions(const QString &path) {
    QStringList found;
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        struct stat status {};
        if (::lstat(QFile::encodeName(path + QLatin1String(suffix)).constData(), &status) == 0)
            found << path + QLatin1String(suffix);
    }
    return found;
}

bool Exists(const QString &path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

RestoreDone RestoreOnFiles(const QString &folder, const BackupManifest &manifest,
                           const QString &directory, backup::Progress &progress) {
    const QDir dir(directory);
    const QDir from(folder);
    RestoreDone done{manifest, {}, false, false, false};
    // The journal is history: one that is there stays, the backup's is used only where
    // there is none.
    QVector<TableDef> defs = AllTables();
    if (Exists(dir.filePath(JournalTable().FileName())))
        done.journalKept = true;
    else if (manifest.Find(JournalTable().stem))
        defs << JournalTable();
    done.journalPutInPlace = defs.size() > AllTables().size();

    backup::WorkFolder staging(directory, QStringLiteral("恢复中"));
    qint64 total = 0;
    for (const TableDef &def : std::as_const(defs))
        total += QFileInfo(from.filePath(def.FileName())).size();
    qint64 before = 0;
    for (const TableDef &def : std::as_const(defs)) {
        const QString source = from.filePath(def.FileName());
        Stage(source, staging.FilePath(def.FileName()), *manifest.Find(def.stem), directory,
              progress, before, total);
        before += QFileInfo(source).size();
    }

    // The journal that stays takes the records still waiting in the tables set aside.
    if (done.journalKept)
        sqlite::MoveWaitingRecordsIn(directory);
    // No writer is halfway through a table while it moves; a write cut off before is
    // rolled back first, so that nothing of it is left beside the table put in its place.
    std::vector<std::unique_ptr<sqlite::TableWriteLock>> locks;
    for (const TableDef &def : std::as_const(defs)) {
        const QString path = dir.filePath(def.FileName());
        if (Exists(path))
            locks.push_back(std::make_unique<sqlite::TableWriteLock>(path));
    }
    backup::Moves moves;
    try {
        if (!locks.empty()) {
            const bool shared = SharedGroup(directory) != gid_t(-1);
            done.setAside = backup::MakeUniqueFolder(
                directory, backup::StampedName(kSetAsidePrefix, QDateTime::currentDateTime()),
                shared ? 02770 : 0700);
        }
        const JournalEntry entry{QString(), JournalEvent::Restored, QDir(folder).absolutePath(),
                                 backup::RestoreDetails(folder, manifest, done.setAside)};
        // The directory's journal is held from before the first move: one that cannot be
        // written refuses the restore before anything moves.
        std::optional<sqlite::PendingRecord> record;
        if (done.journalKept)
            record.emplace(dir.filePath(JournalTable().FileName()), entry);
        for (const TableDef &def : std::as_const(defs)) {
            const QString path = dir.filePath(def.FileName());
            if (Exists(path)) {
                const QDir aside(done.setAside);
                for (const QString &companion : Companions(path))
                    moves.Move(companion, aside.filePath(QFileInfo(companion).fileName()));
                moves.Move(path, aside.filePath(def.FileName()));
            }
            moves.Move(staging.FilePath(def.FileName()), path);
        }
        backup::SyncPath(directory);
        if (!done.setAside.isEmpty())
            backup::SyncPath(done.setAside);
        if (record)
            record->Commit();
        else if (done.journalPutInPlace)
            RecordAt(directory, entry);
    } catch (...) {
        moves.Undo();
        if (!done.setAside.isEmpty())
            ::rmdir(QFile::encodeName(done.setAside).constData());
        throw;
    }
    return done;
}

RestoreDone RestoreOnServer(const QString &folder, const BackupManifest &manifest,
                            const QString &serviceFile, backup::Progress &progress) {
    RestoreDone done{manifest, {}, false, false, false};
    qint64 total = 0;
    for (const TableDef &def : AllTables())
        total += manifest.Find(def.stem)->rows;
    ServerLoad server(serviceFile, ServerLoad::Into::ReplacedRows);
    // The journal's rows are history and stay; a server without a journal gets none here.
    if (server.HasTable(JournalTable().stem))
        done.journalKept = true;
    else
        done.journalLeftOut = manifest.Find(JournalTable().stem) != nullptr;
    CopyTableFiles(folder, server, [&](qint64 rows) { return progress.Report(rows, total); });
    server.Record({QString(), JournalEvent::Restored, QDir(folder).absolutePath(),
                   backup::RestoreDetails(folder, manifest, {})});
    server.Commit();
    return done;
}
} // namespace

RestoreDone RestoreTables(const QString &folder, const QString &directory,
                          const BackupProgress &callback) {
    std::unique_ptr<DataStore> store;
    try {
        store = OpenDataStore(directory);
    } catch (const EDatabaseError &e) {
        throw EDatabaseError(NothingChanged(e.Message()), e.SystemError());
    }
    return RestoreTables(folder, *store, callback);
}

RestoreDone RestoreTables(const QString &folder, const DataStore &store,
                          const BackupProgress &callback) {
    backup::Progress progress(callback);
    try {
        // The check is the first half of the work, putting the tables in place the other.
        progress.StartPhase(0, backup::Progress::kScale / 2);
        const BackupManifest manifest = backup::CheckBackupFolder(folder, progress);
        if (store.NeedsSignIn())
            throw EDatabaseError(
                QStringLiteral("这台工作站只能通过服务器的函数使用数据，不能在这里恢复；"
                               "请用表的属主的服务文件运行 renshi-admin restore"));
        progress.StartPhase(backup::Progress::kScale / 2, backup::Progress::kScale / 2);
        RestoreDone done = store.StoreKind() == DataStore::Kind::TableFiles
                               ? RestoreOnFiles(folder, manifest, store.Directory(), progress)
                               : RestoreOnServer(folder, manifest, store.ServiceFile(), progress);
        progress.Report(1, 1);
        return done;
    } catch (const EBackupCancelled &) {
        throw;
    } catch (const EDatabaseError &e) {
        throw EDatabaseError(NothingChanged(e.Message()), e.SystemError());
    }
}

BackupManifest CheckBackup(const QString &folder, const BackupProgress &callback) {
    backup::Progress progress(callback);
    return backup::CheckBackupFolder(folder, progress);
}
