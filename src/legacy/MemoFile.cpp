#include "MemoFile.h"

#include "LegacyError.h"

#include <QDir>
#include <QFileInfo>

namespace legacy {

namespace {
constexpr qint64 MemoBlock = 4096;
constexpr int OwnBlockHeader = 9;
constexpr int SharedEntries = 64;
constexpr int SharedEntriesAt = 12;
constexpr int SharedEntrySize = 5;
} // namespace

QString Companion(const QString &tablePath, const QString &extension) {
    const QFileInfo info(tablePath);
    const QString base = info.dir().filePath(info.completeBaseName() + QLatin1Char('.'));
    for (const QString &candidate : {base + extension.toUpper(), base + extension.toLower()}) {
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return base + extension.toUpper();
}

MemoFile::MemoFile(const QString &tablePath)
    : tablePath_(tablePath), path_(Companion(tablePath, QStringLiteral("MB"))) {}

void MemoFile::Damaged(const QString &why) const {
    throw LegacyError(
        QStringLiteral("旧系统的表文件 '%1' 的备注文件 '%2' 已损坏：%3")
            .arg(QDir::toNativeSeparators(tablePath_), QDir::toNativeSeparators(path_), why));
}

void MemoFile::Open() {
    if (opened_)
        return;
    const QFileInfo info(path_);
    if (!info.exists())
        throw LegacyError(
            QStringLiteral("旧系统的表文件 '%1' 有备注字段，但备注文件 '%2' 不存在")
                .arg(QDir::toNativeSeparators(tablePath_), QDir::toNativeSeparators(path_)));
    file_.setFileName(path_);
    if (info.isDir() || !file_.open(QIODevice::ReadOnly))
        throw LegacyError(
            QStringLiteral("无法打开旧系统的备注文件 '%1'").arg(QDir::toNativeSeparators(path_)));
    size_ = file_.size();
    if (size_ < MemoBlock)
        Damaged(QStringLiteral("文件太短"));
    const QByteArray first = ReadAt(0, 1);
    if (first[0] != 0)
        Damaged(QStringLiteral("第一块不是文件头"));
    opened_ = true;
}

QByteArray MemoFile::ReadAt(qint64 offset, qint64 size) {
    if (offset < 0 || size < 0 || offset > size_ || size > size_ - offset)
        Damaged(QStringLiteral("位置 %1 超出文件").arg(offset));
    QByteArray bytes(size, Qt::Uninitialized);
    if (!file_.seek(offset) || file_.read(bytes.data(), size) != size)
        Damaged(QStringLiteral("读取位置 %1 失败").arg(offset));
    return bytes;
}

QByteArray MemoFile::Read(const Field &, const MemoPointer &pointer) {
    Open();
    const qint64 block = qint64(pointer.offset & 0xFFFFFF00u);
    const unsigned entry = pointer.offset & 0xFF;
    if (block == 0 || block % MemoBlock != 0 || block + MemoBlock > size_)
        Damaged(QStringLiteral("指向位置 %1 的备注块不存在").arg(block));
    const QByteArray head = ReadAt(block, SharedEntriesAt + SharedEntries * SharedEntrySize);
    const auto byte = [&](int at) { return unsigned(static_cast<unsigned char>(head[at])); };
    const qint64 length = qint64(pointer.length);
    if (entry == 0xFF) {
        if (byte(0) != 2)
            Damaged(QStringLiteral("位置 %1 的块不是单值块").arg(block));
        const qint64 chunks = byte(1) | (byte(2) << 8);
        const qint64 stored =
            qint64(byte(3) | (byte(4) << 8) | (byte(5) << 16)) | (qint64(byte(6)) << 24);
        if (stored != length || chunks < 1 || OwnBlockHeader + length > chunks * MemoBlock)
            Damaged(QStringLiteral("位置 %1 的值长度 %2 与块不符").arg(block).arg(length));
        return ReadAt(block + OwnBlockHeader, length);
    }
    if (byte(0) != 3)
        Damaged(QStringLiteral("位置 %1 的块不是共享块").arg(block));
    if (entry >= SharedEntries)
        Damaged(QStringLiteral("共享块的第 %1 项不存在").arg(entry));
    const int at = SharedEntriesAt + int(entry) * SharedEntrySize;
    const qint64 start = qint64(byte(at)) * 16;
    const qint64 units = byte(at + 1); // length in 16-byte units, rounded up
    if (start == 0 || units == 0 || length > units * 16 || length <= (units - 1) * 16 ||
        start + units * 16 > MemoBlock)
        Damaged(QStringLiteral("共享块 %1 的第 %2 项与值长度 %3 不符")
                    .arg(block)
                    .arg(entry)
                    .arg(length));
    return ReadAt(block + start, length);
}

} // namespace legacy
