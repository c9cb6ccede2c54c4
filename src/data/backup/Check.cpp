/*
 * Checks a backup folder against its manifest. The manifest is read and parsed, and every listed
 * table file must be a regular file. Then each file gets the engine's integrity check and a
 * SHA-256 of its bytes, run side by side, and both the hash and the row count are compared with
 * the manifest. Progress is counted in bytes: the sizes of all files make the total, and each
 * file's size is added to `before` once it passes. For a file that fails, a hash that differs from
 * the manifest is reported ahead of any other failure.
 */
#include "Check.h"

#include "Manifest.h"
#include "Sha256.h"
#include "sqlite/TableSnapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <exception>
#include <sys/stat.h>
#include <thread>

namespace backup {

namespace {
// A manifest is a few hundred bytes; anything far larger is not one.
constexpr qint64 kManifestLimit = 1 << 20;

// Whether `path` is a regular file itself, not a link to one.
bool RegularFile(const QString &path) {
    struct stat status {};
    // lstat does not follow links, so a symbolic link to a regular file is not S_ISREG and is
    // refused.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}
[[noreturn]] void NotAsWritten(const QString &folder, const BackupTable &table) {
    throw EDatabaseError(AboutBackup(folder) + QStringLiteral(" 中的文件 %1 与 %2 记下的 SHA-256 "
                                                              "不符：备份被改动过或已损坏")
                                                   .arg(table.file, kBackupManifestName));
}
} // namespace

CheckedFile CheckAndHash(const QString &path, const QString &table, Progress &progress,
                         qint64 before, qint64 total) {
    CheckedFile checked;
    // `stop` and `hashed` are shared by both threads. `hashFailure` is written only by the hasher
    // and read only after it has joined.
    std::atomic<bool> stop{false};
    std::atomic<qint64> hashed{0};
    std::exception_ptr hashFailure;
    // The hash reads the file while the check does: a file the check does not change.
    std::thread hasher([&] {
        try {
            // The read callback publishes the bytes hashed so far and returns false once the check
            // side has set `stop`.
            checked.sha256 = FileSha256(path, [&](qint64 read) {
                hashed.store(read);
                return !stop.load();
            });
        } catch (...) {
            hashFailure = std::current_exception();
        }
    });
    // Only this thread tells the caller, who may be a window's event loop.
    const auto stillWanted = [&] {
        // A false answer from the caller sets `stop`, so the hasher ends along with the check.
        const bool wanted = progress.Report(before + hashed.load(), total);
        if (!wanted)
            stop.store(true);
        return wanted;
    };
    try {
        checked.rows = sqlite::CheckTableCopy(path, table, stillWanted);
    } catch (...) {
        // A joinable std::thread that is destroyed calls std::terminate, so the hasher is stopped
        // and joined before the exception goes on.
        stop.store(true);
        hasher.join();
        throw;
    }
    hasher.join();
    // A hash failure is rethrown only after the check itself has succeeded.
    if (hashFailure)
        std::rethrow_exception(hashFailure);
    // One last report after both threads have finished. A refusal here ends in EBackupCancelled
    // instead of a returned result.
    if (!stillWanted())
        throw EBackupCancelled();
    return checked;
}

BackupManifest CheckBackupFolder(const QString &folder, Progress &progress) {
    const QDir dir(folder);
    const QString manifestPath = dir.filePath(kBackupManifestName);
    if (!QFileInfo(folder).isDir())
        throw EDatabaseError(QStringLiteral("目录 '%1' 不存在")
                                 .arg(QDir::toNativeSeparators(QDir::cleanPath(folder))));
    QFile file(manifestPath);
    if (!RegularFile(manifestPath) || !file.open(QIODevice::ReadOnly))
        throw EDatabaseError(
            AboutBackup(folder) +
            QStringLiteral(" 不是本系统的备份：其中没有 %1").arg(kBackupManifestName));
    // Reads at most one byte past the limit so that an oversized file can be told apart. A file of
    // 1 MiB + 1 byte is replaced by an empty array, which fails to parse and counts as not a
    // manifest.
    const QByteArray json = file.read(kManifestLimit + 1);
    const BackupManifest manifest =
        ParseManifest(json.size() > kManifestLimit ? QByteArray() : json, folder);
    qint64 total = 0;
    // This first pass makes sure every file exists before any hashing starts, and sums the sizes
    // into `total`.
    for (const BackupTable &table : manifest.tables) {
        const QString path = dir.filePath(table.file);
        if (!RegularFile(path))
            throw EDatabaseError(
                AboutBackup(folder) +
                QStringLiteral(" 中缺少文件 %1（或它不是普通文件）").arg(table.file));
        total += QFileInfo(path).size();
    }
    qint64 before = 0;
    for (const BackupTable &table : manifest.tables) {
        const QString path = dir.filePath(table.file);
        const qint64 size = QFileInfo(path).size();
        CheckedFile checked;
        try {
            checked = CheckAndHash(path, table.table, progress, before, total);
        } catch (const EBackupCancelled &) {
            throw;
        } catch (const EDatabaseError &e) {
            // A file that is not what the manifest names is said to be so first, whatever
            // the check made of it.
            if (FileSha256(path) != table.sha256)
                NotAsWritten(folder, table);
            throw EDatabaseError(
                AboutBackup(folder) +
                    QStringLiteral(" 中的文件 %1 没有通过检查：%2").arg(table.file, e.Message()),
                e.SystemError());
        }
        if (checked.sha256 != table.sha256)
            NotAsWritten(folder, table);
        const qint64 rows = checked.rows;
        if (rows != table.rows)
            throw EDatabaseError(AboutBackup(folder) +
                                 QStringLiteral(" 中的数据表 %1 有 %2 行，%3 记下的却是 %4 行")
                                     .arg(table.table)
                                     .arg(rows)
                                     .arg(kBackupManifestName)
                                     .arg(table.rows));
        // For example, with files of 300 and 700 bytes, `total` is 1000, and the second file
        // reports 300 plus the bytes hashed so far.
        before += size;
        progress.Report(before, total);
    }
    return manifest;
}

} // namespace backup
