#include "CopyForOthers.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

namespace {

constexpr QFile::Permissions kEveryoneEnters = QFile::ReadOwner | QFile::WriteOwner |
                                               QFile::ExeOwner | QFile::ReadGroup |
                                               QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
constexpr QFile::Permissions kEveryoneRuns =
    kEveryoneEnters & ~QFile::Permissions(QFile::WriteOwner);

} // namespace

QString CopyForOthers(const QString &path) {
    static QTemporaryDir dir;
    static QHash<QString, QString> copies;
    if (const auto it = copies.constFind(path); it != copies.constEnd())
        return *it;
    const QString copy = dir.filePath(QFileInfo(path).fileName());
    const bool made = dir.isValid() && QFile::setPermissions(dir.path(), kEveryoneEnters) &&
                      QFile::copy(path, copy) && QFile::setPermissions(copy, kEveryoneRuns);
    return *copies.insert(path, made ? copy : path);
}
