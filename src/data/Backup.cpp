#include "Backup.h"

#include "DataStore.h"
#include "Journal.h"
#include "Schema.h"
#include "backup/Check.h"
#include "backup/Folders.h"
#include "backup/Manifest.h"
#include "backup/Progress.h"
#include "postgres/ServerSnapshot.h"
#include "sqlite/TableSnapshot.h"
#include "sqlite/WaitingRecords.h"

#include <QDir>
#include <QFileInfo>
#include <exception>
#include <thread>

namespace {
const QString kBackupPrefix = QStringLiteral("人事备份");

QString Shown(const QString &path) {
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

// The destination as given: an existing folder outside the data directory.
void CheckDestination(const QString &directory, const QString &destination) {
    const QFileInfo info(destination);
    if (!info.exists())
        throw EDatabaseError(QStringLiteral("目录 '%1' 不存在").arg(Shown(destination)));
    if (!info.isDir())
        throw EDatabaseError(QStringLiteral("'%1' 不是目录").arg(Shown(destination)));
    // A backup inside the data directory goes with it when the disk or the directory does.
    if (backup::IsInside(destination, directory))
        throw EDatabaseError(
            QStringLiteral("备份不能放在数据目录 '%1' 里面，请选数据目录以外的文件夹")
                .arg(Shown(directory)));
}

// Waits for a thread that is still running when the scope ends (a failure meanwhile).
class JoinAtEnd {
public:
    explicit JoinAtEnd(std::thread &thread) : thread_(thread) {}
    ~JoinAtEnd() {
        if (thread_.joinable())
            thread_.join();
    }
    JoinAtEnd(const JoinAtEnd &) = delete;
    JoinAtEnd &operator=(const JoinAtEnd &) = delete;

private:
    std::thread &thread_;
};

// The three tables and the journal where there is one, as files of the data directory.
QVector<TableDef> FileTables(const QString &directory) {
    QVector<TableDef> defs = AllTables();
    if (QFileInfo::exists(QDir(directory).filePath(JournalTable().FileName())))
        defs << JournalTable();
    return defs;
}

// Copies the table files into the work folder as one moment; returns that moment.
QDateTime CopyFiles(const QString &directory, const QVector<TableDef> &defs,
                    backup::WorkFolder &work, backup::Progress &progress) {
    QStringList files, tables;
    for (const TableDef &def : defs) {
        files << QDir(directory).filePath(def.FileName());
        tables << def.stem;
    }
    sqlite::TableSnapshot snapshot(files, tables, progress.StillWanted());
    const QDateTime moment = QDateTime::currentDateTimeUtc();
    qint64 total = 0;
    QVector<qint64> sizes;
    for (int i = 0; i < files.size(); ++i)
        total += sizes.emplace_back(snapshot.Bytes(i));
    qint64 before = 0;
    for (int i = 0; i < files.size(); ++i) {
        snapshot.CopyTo(i, work.FilePath(defs[i].FileName()),
                        [&](qint64 bytes) { return progress.Report(before + bytes, total); });
        before += sizes[i];
    }
    snapshot.End();
    // The records still waiting in the copied table files go into the copied journal, so
    // that the backup's journal holds every record of its tables.
    sqlite::MoveWaitingRecordsIn(work.Path());
    return moment;
}
} // namespace

EBackupCancelled::EBackupCancelled() : EDatabaseError(QStringLiteral("已取消，什么也没有留下")) {}

QString BackupNeedsOwnerRole() {
    return QStringLiteral("这台工作站只能通过服务器的函数使用数据，读不到口令的散列值，"
                          "所以不能在这里备份；请管理员用表的属主的服务文件运行 "
                          "renshi-admin backup 备份服务器");
}

BackupDone BackUpTables(const QString &directory, const QString &given,
                        const BackupProgress &callback) {
    return BackUpTables(*OpenDataStore(directory), given, callback);
}

BackupDone BackUpTables(const DataStore &store, const QString &given,
                        const BackupProgress &callback) {
    const QString &directory = store.Directory();
    const QString destination = QDir(given).absolutePath();
    CheckDestination(directory, destination);
    if (store.NeedsSignIn())
        throw EDatabaseError(BackupNeedsOwnerRole());
    backup::WorkFolder work(destination, kBackupPrefix);
    backup::Progress progress(callback);
    BackupManifest manifest;
    manifest.program = backup::ProgramVersion();
    QStringList tables;
    try {
        // The copy is three fifths of the work, the check and the hash the rest.
        progress.StartPhase(0, 6000);
        if (store.StoreKind() == DataStore::Kind::TableFiles) {
            const QVector<TableDef> defs = FileTables(directory);
            manifest.time = CopyFiles(directory, defs, work, progress);
            manifest.store = kBackupFromFiles;
            manifest.directory = QDir(directory).absolutePath();
            for (const TableDef &def : defs)
                tables << def.stem;
        } else {
            const postgres::ServerCopy copy = postgres::CopyServerTables(
                store.ServiceFile(), work.Path(),
                [&](qint64 done, qint64 total) { return progress.Report(done, total); });
            manifest.time = copy.moment;
            manifest.store = kBackupFromServer;
            manifest.host = copy.server.host;
            manifest.port = copy.server.port;
            manifest.database = copy.server.database;
            manifest.schema = copy.schema;
            tables = copy.tables;
        }
        qint64 bytes = 0;
        for (const QString &table : std::as_const(tables))
            bytes += QFileInfo(work.FilePath(table + QStringLiteral(".db"))).size();
        progress.StartPhase(6000, 4000);
        // The copies go to the disk while they are checked, which only reads them.
        std::exception_ptr syncFailure;
        std::thread syncer([&] {
            try {
                for (const QString &table : std::as_const(tables))
                    backup::SyncPath(work.FilePath(table + QStringLiteral(".db")));
            } catch (...) {
                syncFailure = std::current_exception();
            }
        });
        const JoinAtEnd joined(syncer);
        qint64 before = 0;
        for (const QString &table : std::as_const(tables)) {
            const QString file = table + QStringLiteral(".db");
            const QString path = work.FilePath(file);
            const qint64 size = QFileInfo(path).size();
            const backup::CheckedFile checked =
                backup::CheckAndHash(path, table, progress, before, bytes);
            const BackupTable entry{table, file, checked.rows, checked.sha256};
            before += size;
            manifest.tables << entry;
        }
        syncer.join();
        if (syncFailure)
            std::rethrow_exception(syncFailure);
        backup::WriteNewFile(work.FilePath(kBackupManifestName), backup::ManifestJson(manifest),
                             0600);
        const QString folder = work.Name(backup::StampedName(kBackupPrefix, manifest.time));
        progress.Report(1, 1);
        BackupDone done{folder, manifest, {}};
        try {
            store.Record({QString(), JournalEvent::BackedUp, folder,
                          backup::BackupDetails(folder, manifest)});
        } catch (const EDatabaseError &e) {
            done.journalWarning = e.Message();
        }
        return done;
    } catch (const EBackupCancelled &) {
        throw;
    } catch (const EDatabaseError &e) {
        throw EDatabaseError(QStringLiteral("备份没有做成，目录 '%1' 中什么也没有留下：%2")
                                 .arg(Shown(destination), e.Message()),
                             e.SystemError());
    }
}
