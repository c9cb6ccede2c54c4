/*
 * POSIX helpers for backup and restore folders. They build names from a time stamp or with "-2",
 * "-3" suffixes, rename without overwriting, create files and folders exclusively with exact
 * modes, and fsync files and folders. WorkFolder combines them: its constructor sweeps away
 * abandoned work folders of the same hidden name, makes a new folder with mkdtemp, fixes its mode
 * and holds an flock on it. Name later syncs the folder and renames it into place, and the
 * destructor removes it unless it was named. Moves records renames so a chain of them can be
 * reversed. Failures carry errno inside EDatabaseError.
 */
#include "Folders.h"

#include "Exceptions.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backup {

namespace {
QByteArray Encoded(const QString &path) {
    return QFile::encodeName(path);
}

QString Shown(const QString &path) {
    return QDir::toNativeSeparators(path);
}

// `name`, then `name`-2, `name`-3, …
QString Candidate(const QString &parent, const QString &name, int attempt) {
    // Attempt 1 is `name` unchanged and attempt 3 gives "name-3"; "-1" is never produced.
    const QString base = attempt == 1 ? name : QStringLiteral("%1-%2").arg(name).arg(attempt);
    return QDir(parent).filePath(base);
}

// Both naming loops give up after this many tries and report EEXIST.
constexpr int kNameAttempts = 1000;

// A work folder's lock is taken a moment after the folder is made: one younger than this
// may be another's that is not locked yet.
constexpr qint64 kLeftOverSeconds = 60;

// Removes the work folders ".`hiddenName`-XXXXXX" in `parent` that no process works in.
void RemoveLeftOvers(const QString &parent, const QString &hiddenName) {
    const QString prefix = QLatin1Char('.') + hiddenName + QLatin1Char('-');
    // The pattern allows exactly six characters after the prefix, as mkdtemp's XXXXXX produces,
    // and links are skipped.
    QDirIterator it(parent, {prefix + QStringLiteral("??????")},
                    QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    const time_t now = ::time(nullptr);
    while (it.hasNext()) {
        const QString path = it.next();
        // O_NOFOLLOW keeps a link put in the folder's place from being followed. A folder that
        // cannot be opened is left alone.
        const int fd = ::open(Encoded(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        if (fd < 0)
            continue;
        struct stat status {};
        // A folder is removed only if this effective user owns it, it was last changed more than
        // 60 seconds ago, and a non-blocking exclusive lock succeeds, which a live WorkFolder's
        // lock prevents. Closing `fd` drops the lock.
        if (::fstat(fd, &status) == 0 && status.st_uid == ::geteuid() &&
            now - status.st_mtime > kLeftOverSeconds && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            QDir(path).removeRecursively();
        ::close(fd);
    }
}

} // namespace

int RenameNoReplace(const QString &from, const QString &to) {
    if (::renameat2(AT_FDCWD, Encoded(from).constData(), AT_FDCWD, Encoded(to).constData(),
                    RENAME_NOREPLACE) == 0)
        return 0;
    // Only EINVAL and ENOSYS, which mean the flag is unsupported, lead to the fallback. Any other
    // error is returned as it is.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without RENAME_NOREPLACE: a file's new name is made as a hard link,
    // which never replaces; a folder's is taken by an empty folder made exclusively, which
    // rename(2) may then replace.
    struct stat status {};
    if (::lstat(Encoded(from).constData(), &status) != 0)
        return errno;
    if (!S_ISDIR(status.st_mode)) {
        if (::link(Encoded(from).constData(), Encoded(to).constData()) != 0)
            return errno;
        // If unlink fails, both names stay and its errno is returned.
        return ::unlink(Encoded(from).constData()) == 0 ? 0 : errno;
    }
    // mkdir fails with EEXIST when anything is already at `to`, which keeps the no-replace rule.
    // rename(2) may then move a folder onto this empty one.
    if (::mkdir(Encoded(to).constData(), 0700) != 0)
        return errno;
    if (::rename(Encoded(from).constData(), Encoded(to).constData()) != 0) {
        const int reason = errno;
        ::rmdir(Encoded(to).constData());
        return reason;
    }
    return 0;
}

void Moves::Move(const QString &from, const QString &to) {
    if (const int reason = RenameNoReplace(from, to))
        throw EDatabaseError(QStringLiteral("无法把 '%1' 移到 '%2'").arg(Shown(from), Shown(to)),
                             reason);
    // A move is recorded only after it has succeeded.
    done_.append({from, to});
}

void Moves::Undo() {
    for (auto it = done_.crbegin(); it != done_.crend(); ++it)
        RenameNoReplace(it->second, it->first);
    done_.clear();
}

QString StampedName(const QString &prefix, const QDateTime &time) {
    return prefix + QLatin1Char('-') +
           time.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

QString CannotWrite(const QString &directory) {
    return QStringLiteral("无法在目录 '%1' 中写入").arg(Shown(directory));
}

WorkFolder::WorkFolder(const QString &parent, const QString &hiddenName) : parent_(parent) {
    RemoveLeftOvers(parent, hiddenName);
    // mkdtemp replaces the XXXXXX in this buffer and creates the folder, so `name` then holds the
    // real path.
    QByteArray name = Encoded(QDir(parent).filePath(QLatin1Char('.') + hiddenName + "-XXXXXX"));
    if (::mkdtemp(name.data()) == nullptr)
        throw EDatabaseError(CannotWrite(parent), errno);
    path_ = QFile::decodeName(name);
    // Exactly 0700: a set-group-ID parent would hand its bit (and its group's tables' mode)
    // to what is made inside.
    if (::chmod(name.constData(), 0700) != 0) {
        const int reason = errno;
        ::rmdir(name.constData());
        throw EDatabaseError(CannotWrite(parent), reason);
    }
    // Failing to open or lock is not an error; `lock_` stays -1 when the open fails.
    lock_ = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (lock_ >= 0)
        ::flock(lock_, LOCK_EX | LOCK_NB);
}

WorkFolder::~WorkFolder() {
    // After Name, `path_` is the named folder, and it is kept.
    if (!named_)
        QDir(path_).removeRecursively();
    if (lock_ >= 0)
        ::close(lock_);
}

QString WorkFolder::FilePath(const QString &name) const {
    return QDir(path_).filePath(name);
}

QString WorkFolder::Name(const QString &name) {
    // The folder is synced before it is renamed, so its contents reach the disk before it gets its
    // name.
    SyncPath(path_);
    for (int attempt = 1; attempt <= kNameAttempts; ++attempt) {
        const QString target = Candidate(parent_, name, attempt);
        const int reason = RenameNoReplace(path_, target);
        // In the fallback path, moving a folder onto a non-empty one gives ENOTEMPTY, so both
        // errors mean the name is taken.
        if (reason == EEXIST || reason == ENOTEMPTY)
            continue;
        if (reason != 0)
            throw EDatabaseError(CannotWrite(parent_), reason);
        named_ = true;
        path_ = target;
        // Syncing the parent makes the rename itself durable.
        SyncPath(parent_);
        return path_;
    }
    throw EDatabaseError(CannotWrite(parent_), EEXIST);
}

QString MakeUniqueFolder(const QString &parent, const QString &name, mode_t mode) {
    for (int attempt = 1; attempt <= kNameAttempts; ++attempt) {
        const QString path = Candidate(parent, name, attempt);
        // The folder is made 0700 first and then set to `mode` with chmod, so the result does not
        // depend on the umask. The folder is removed if chmod fails.
        if (::mkdir(Encoded(path).constData(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            throw EDatabaseError(CannotWrite(parent), errno);
        }
        if (::chmod(Encoded(path).constData(), mode) != 0) {
            const int reason = errno;
            ::rmdir(Encoded(path).constData());
            throw EDatabaseError(CannotWrite(parent), reason);
        }
        return path;
    }
    throw EDatabaseError(CannotWrite(parent), EEXIST);
}

int CreateFile(const QString &path, mode_t mode) {
    // O_EXCL together with O_NOFOLLOW fails when anything is at `path`, a link included.
    const int fd = ::open(Encoded(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        throw EDatabaseError(QStringLiteral("无法创建文件 '%1'").arg(Shown(path)), errno);
    // The mode given to open is masked by the umask, so fchmod sets it exactly.
    if (::fchmod(fd, mode) != 0) {
        const int reason = errno;
        ::close(fd);
        ::unlink(Encoded(path).constData());
        throw EDatabaseError(QStringLiteral("无法创建文件 '%1'").arg(Shown(path)), reason);
    }
    return fd;
}

void WriteNewFile(const QString &path, const QByteArray &bytes, mode_t mode) {
    const int fd = CreateFile(path, mode);
    qsizetype written = 0;
    int reason = 0;
    while (written < bytes.size() && reason == 0) {
        // Partial writes continue from where they stopped, and EINTR is retried. A return of 0
        // just loops again.
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n > 0)
            written += n;
        else if (n < 0 && errno != EINTR)
            reason = errno;
    }
    // fsync runs only after every byte is written. Errors from close are not checked.
    if (reason == 0 && ::fsync(fd) != 0)
        reason = errno;
    ::close(fd);
    if (reason != 0) {
        if (reason == ENOSPC)
            throw EDatabaseError(QStringLiteral("磁盘已满，无法写入文件 '%1'").arg(Shown(path)),
                                 reason);
        throw EDatabaseError(QStringLiteral("无法写入文件 '%1'").arg(Shown(path)), reason);
    }
}

void SyncPath(const QString &path) {
    // O_RDONLY also opens folders, so the same call syncs a folder's entries.
    const int fd = ::open(Encoded(path).constData(), O_RDONLY | O_CLOEXEC);
    int reason = fd < 0 ? errno : 0;
    if (fd >= 0) {
        if (::fsync(fd) != 0)
            reason = errno;
        ::close(fd);
    }
    if (reason != 0)
        throw EDatabaseError(QStringLiteral("无法把 '%1' 写到磁盘上").arg(Shown(path)), reason);
}

bool IsInside(const QString &path, const QString &directory) {
    // canonicalFilePath is empty for a path that does not exist, so a missing path or folder gives
    // false.
    const QString inner = QFileInfo(path).canonicalFilePath();
    const QString outer = QFileInfo(directory).canonicalFilePath();
    if (inner.isEmpty() || outer.isEmpty())
        return false;
    return inner == outer ||
           inner.startsWith(outer.endsWith(QLatin1Char('/')) ? outer : outer + QLatin1Char('/'));
}

} // namespace backup
