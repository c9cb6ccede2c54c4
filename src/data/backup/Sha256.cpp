#include "Sha256.h"

#include "Backup.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

namespace backup {

namespace {
constexpr qsizetype kBlock = 1 << 20;

QString Shown(const QString &path) {
    return QDir::toNativeSeparators(path);
}

// 0, or the system's error.
int WriteAll(int fd, const char *data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        data += n;
        size -= n;
    }
    return 0;
}
} // namespace

QString FileSha256(const QString &path, const std::function<bool(qint64)> &read, int copyTo,
                   const QString &copyPath) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throw EDatabaseError(QStringLiteral("无法读取文件 '%1'").arg(Shown(path)), errno);
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    QByteArray block(kBlock, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const ssize_t n = ::read(fd, block.data(), size_t(block.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int reason = errno;
            ::close(fd);
            throw EDatabaseError(QStringLiteral("无法读取文件 '%1'").arg(Shown(path)), reason);
        }
        if (n == 0)
            break;
        crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char *>(block.data()),
                                  static_cast<unsigned long long>(n));
        if (copyTo >= 0) {
            if (const int reason = WriteAll(copyTo, block.constData(), n)) {
                ::close(fd);
                throw EDatabaseError(
                    reason == ENOSPC
                        ? QStringLiteral("磁盘已满，无法写入文件 '%1'").arg(Shown(copyPath))
                        : QStringLiteral("无法写入文件 '%1'").arg(Shown(copyPath)),
                    reason);
            }
        }
        total += n;
        if (read && !read(total)) {
            ::close(fd);
            throw EBackupCancelled();
        }
    }
    ::close(fd);
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(digest), sizeof digest).toHex());
}

} // namespace backup
