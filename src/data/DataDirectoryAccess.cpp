#include "DataDirectoryAccess.h"

#include "DataDirectory.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString NoRights(const QString &directory, int error) {
    return QStringLiteral("无法读写数据目录 %1（%2）：请系统管理员把您加入 %3 组，"
                          "然后重新登录")
        .arg(directory, QString::fromLocal8Bit(std::strerror(error)), DataGroup());
}
} // namespace

QString SystemDataDirectoryProblem(const QString &directory) {
    const QByteArray path = QFile::encodeName(directory);
    struct stat info {};
    if (::stat(path.constData(), &info) != 0) {
        if (errno != ENOENT)
            return NoRights(directory, errno); // a directory above it is closed to this user
        return QStringLiteral("数据目录 %1 不存在：请系统管理员重新安装 renshi 软件包"
                              "（它建这个目录，属于 %2 组），再把您加入 %2 组")
            .arg(directory, DataGroup());
    }
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("数据目录 %1 不是目录：请系统管理员重新安装 renshi 软件包")
            .arg(directory);
    // The real user's rights, as the engine will meet them: searching the directory,
    // reading and writing the tables, creating the journal.
    if (::access(path.constData(), R_OK | W_OK | X_OK) != 0)
        return NoRights(directory, errno);
    return {};
}
