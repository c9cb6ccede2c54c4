#include "LegacyTable.h"

#include "HeaderParser.h"
#include "LegacyError.h"

#include <QDir>
#include <QFileInfo>

namespace legacy {

namespace {
constexpr int BlockHeader = 6; // next block, previous block, offset of the last record

QString Shown(const QString &path) {
    return QDir::toNativeSeparators(path);
}

unsigned U16(const QByteArray &bytes, int at) {
    return static_cast<unsigned char>(bytes[at]) |
           (unsigned(static_cast<unsigned char>(bytes[at + 1])) << 8);
}
} // namespace

LegacyTable::LegacyTable(const QString &path)
    : path_(path), memo_(path), decoder_([this](const Field &field, const MemoPointer &pointer) {
          return memo_.Read(field, pointer);
      }) {
    const QFileInfo info(path);
    if (!info.exists())
        throw LegacyError(QStringLiteral("表文件 '%1' 不存在").arg(Shown(path)));
    file_.setFileName(path);
    if (info.isDir() || !file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw LegacyError(QStringLiteral("无法打开旧系统的表文件 '%1'").arg(Shown(path)));
    fileSize_ = file_.size();
    // The header is at most 64 KiB (its size is a 16-bit number).
    const QByteArray start = file_.read(qMin<qint64>(fileSize_, 0xFFFF));
    header_ = ParseHeader(start, fileSize_, path);

    const qint64 blocks = (fileSize_ - header_.headerSize) / header_.blockSize;
    visited_.assign(size_t(qMin<qint64>(blocks, 0xFFFF)) + 1, false);
    if (header_.firstBlock == 0 && header_.recordCount != 0)
        Damaged(QStringLiteral("文件头声明 %1 条记录，但没有数据块").arg(header_.recordCount));
    nextBlock_ = header_.firstBlock;
}

LegacyTable::~LegacyTable() {
    volatile char *bytes = block_.data();
    for (qsizetype i = 0; i < block_.size(); ++i)
        bytes[i] = 0;
}

void LegacyTable::Damaged(const QString &why) const {
    throw LegacyError(QStringLiteral("旧系统的表文件 '%1' 已损坏：%2").arg(Shown(path_), why));
}

void LegacyTable::LoadBlock(int number) {
    if (number < 1 || size_t(number) >= visited_.size())
        Damaged(QStringLiteral("数据块链指向文件外的第 %1 块").arg(number));
    if (visited_[size_t(number)])
        Damaged(QStringLiteral("数据块链在第 %1 块处循环").arg(number));
    visited_[size_t(number)] = true;
    const qint64 at = header_.headerSize + qint64(number - 1) * header_.blockSize;
    block_.resize(header_.blockSize);
    if (!file_.seek(at) || file_.read(block_.data(), header_.blockSize) != header_.blockSize)
        Damaged(QStringLiteral("无法读取第 %1 块").arg(number));
    nextBlock_ = int(U16(block_, 0));
    const int lastRecordAt = static_cast<qint16>(U16(block_, 4));
    const int recordSize = header_.recordSize;
    if (lastRecordAt < 0) {
        recordsInBlock_ = 0; // an emptied block
    } else {
        if (lastRecordAt % recordSize != 0 ||
            BlockHeader + lastRecordAt + recordSize > header_.blockSize)
            Damaged(QStringLiteral("第 %1 块的记录数不是有效值").arg(number));
        recordsInBlock_ = lastRecordAt / recordSize + 1;
    }
    recordInBlock_ = 0;
}

bool LegacyTable::Next(QVector<QVariant> &values) {
    while (recordInBlock_ >= recordsInBlock_) {
        if (nextBlock_ == 0) {
            if (std::uint32_t(rowsRead_) != header_.recordCount)
                Damaged(QStringLiteral("文件头声明 %1 条记录，数据块里有 %2 条")
                            .arg(header_.recordCount)
                            .arg(rowsRead_));
            return false;
        }
        LoadBlock(nextBlock_);
    }
    if (std::uint32_t(rowsRead_) >= header_.recordCount)
        Damaged(QStringLiteral("数据块里的记录比文件头声明的 %1 条多").arg(header_.recordCount));
    const char *record = block_.constData() + BlockHeader + recordInBlock_ * header_.recordSize;
    ++recordInBlock_;
    const auto &fields = header_.fields;
    values.resize(fields.size());
    for (qsizetype i = 0; i < fields.size(); ++i) {
        try {
            values[i] = decoder_.Decode(fields[i], record + fields[i].offset);
        } catch (const FieldFault &fault) {
            throw LegacyError(QStringLiteral("旧系统的表文件 '%1' 第 %2 行的 '%3' 列：%4")
                                  .arg(Shown(path_))
                                  .arg(rowsRead_ + 1)
                                  .arg(fields[i].name, fault.why));
        }
    }
    ++rowsRead_;
    return true;
}

} // namespace legacy
