#include "Check.h"

#include "Manifest.h"
#include "Sha256.h"
#include "sqlite/TableSnapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace backup {

namespace {
// A manifest is a few hundred bytes; anything far larger is not one.
constexpr qint64 kManifestLimit = 1 << 20;

// Whether `path` is a regular file itself, not a link to one.
bool RegularFile(const QString &path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}
} // namespace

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
    const QByteArray json = file.read(kManifestLimit + 1);
    const BackupManifest manifest =
        ParseManifest(json.size() > kManifestLimit ? QByteArray() : json, folder);
    qint64 total = 0;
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
        const QString sha256 = FileSha256(
            path, [&](qint64 read) { return progress.Report(before + read / 2, total); });
        if (sha256 != table.sha256)
            throw EDatabaseError(AboutBackup(folder) +
                                 QStringLiteral(" 中的文件 %1 与 %2 记下的 SHA-256 不符："
                                                "备份被改动过或已损坏")
                                     .arg(table.file, kBackupManifestName));
        qint64 rows = 0;
        try {
            rows = sqlite::CheckTableCopy(path, table.table, progress.StillWanted());
        } catch (const EBackupCancelled &) {
            throw;
        } catch (const EDatabaseError &e) {
            throw EDatabaseError(
                AboutBackup(folder) +
                    QStringLiteral(" 中的文件 %1 没有通过检查：%2").arg(table.file, e.Message()),
                e.SystemError());
        }
        if (rows != table.rows)
            throw EDatabaseError(AboutBackup(folder) +
                                 QStringLiteral(" 中的数据表 %1 有 %2 行，%3 记下的却是 %4 行")
                                     .arg(table.table)
                                     .arg(rows)
                                     .arg(kBackupManifestName)
                                     .arg(table.rows));
        before += size;
        progress.Report(before, total);
    }
    return manifest;
}

} // namespace backup
