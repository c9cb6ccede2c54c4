#include "EarlierSystemTable.h"

#include <QDir>
#include <QFile>

bool IsEarlierSystemTable(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(0x3A);
    if (head.size() < 0x3A)
        return false;
    const auto byte = [&](int at) { return unsigned(static_cast<unsigned char>(head[at])); };
    const unsigned recordSize = byte(0) | (byte(1) << 8);
    const unsigned headerSize = byte(2) | (byte(3) << 8);
    const unsigned fileType = byte(4);
    const unsigned blockKiB = byte(5);
    const unsigned version = byte(0x39);
    const bool blockSizeOk = blockKiB == 1 || blockKiB == 2 || blockKiB == 3 || blockKiB == 4 ||
                             blockKiB == 8 || blockKiB == 16 || blockKiB == 32;
    return recordSize > 0 && headerSize >= 0x58 && qint64(headerSize) <= file.size() &&
           (fileType == 0 || fileType == 2) && blockSizeOk && version >= 3 && version <= 12;
}

QString EarlierSystemTableMessage(const QString &path) {
    return QStringLiteral("表文件 '%1' 是旧系统的数据表，本程序不能直接使用；"
                          "请先用 renshi-admin import-legacy 把它转换过来")
        .arg(QDir::toNativeSeparators(path));
}
