#include "PersonnelStore.h"

#include "DataStore.h"
#include "sqlite/PersonnelFile.h"

#include <QDir>
#include <QFileInfo>

namespace personnel::message {
QString CitizenNumberTaken(const QString &otherFileNo) {
    return QStringLiteral("此公民身份号码已在档案 %1 中!").arg(otherFileNo);
}
QString TooLong(const QString &columnName, int width) {
    return QStringLiteral("%1太长，最多 %2 个字节!").arg(columnName).arg(width);
}
QString NoRight(const QString &group) {
    return QStringLiteral("当前操作员没有“%1”权限!").arg(group);
}
} // namespace personnel::message

QString MaskedCitizenNumber(const QString &number) {
    // Only the first 6 and the last 4 characters show: nothing of the birth date.
    if (number.size() <= 10)
        return QString(number.size(), QLatin1Char('*'));
    return number.left(6) + QString(number.size() - 10, QLatin1Char('*')) + number.right(4);
}

namespace {
bool OnServer(const QString &directory) {
    return QFileInfo::exists(QDir(directory).filePath(kServerFileName));
}
} // namespace

bool HasPersonnelFile(const QString &directory) {
    if (OnServer(directory))
        return false;
    return sqlite::HasPersonnelFiles(directory);
}

std::unique_ptr<PersonnelStore> OpenPersonnelStore(const QString &directory,
                                                   const QString &operatorJobNo) {
    if (!HasPersonnelFile(directory))
        throw EPersonnelMissing();
    return sqlite::OpenPersonnelFiles(directory, operatorJobNo);
}
