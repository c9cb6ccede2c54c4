#include "HeaderParser.h"

#include "GbkText.h"
#include "LegacyError.h"

#include <QDir>

namespace legacy {

namespace {

// Where the header keeps what the reader needs.
constexpr int AtRecordSize = 0x00;
constexpr int AtHeaderSize = 0x02;
constexpr int AtFileType = 0x04;
constexpr int AtBlockKiB = 0x05;
constexpr int AtRecordCount = 0x06;
constexpr int AtUsedBlocks = 0x0A;
constexpr int AtFileBlocks = 0x0C;
constexpr int AtFirstBlock = 0x0E;
constexpr int AtLastBlock = 0x10;
constexpr int AtFieldCount = 0x21;
constexpr int AtKeyFields = 0x23;
constexpr int AtEncryption = 0x25; // the key of a 3.x table
constexpr int AtSortOrder = 0x29;
constexpr int AtVersion = 0x39;
// From 4.0 on, data files carry an extension of the header.
constexpr int AtEncryption4 = 0x5C;
constexpr int AtCodePage = 0x6A;
constexpr int FieldListBefore4 = 0x58;
constexpr int FieldList4 = 0x78;

QString Shown(const QString &path) {
    return QDir::toNativeSeparators(path);
}

[[noreturn]] void Damaged(const QString &path, const QString &why) {
    throw LegacyError(QStringLiteral("旧系统的表文件 '%1' 已损坏：%2").arg(Shown(path), why));
}

class Bytes {
public:
    explicit Bytes(const QByteArray &bytes) : bytes_(bytes) {}
    int Size() const { return int(bytes_.size()); }
    unsigned U8(int at) const { return static_cast<unsigned char>(bytes_[at]); }
    unsigned U16(int at) const { return U8(at) | (U8(at + 1) << 8); }
    std::uint32_t U32(int at) const { return U16(at) | (std::uint32_t(U16(at + 2)) << 16); }
    const char *At(int at) const { return bytes_.constData() + at; }

private:
    const QByteArray &bytes_;
};

bool IsKnownType(unsigned type) {
    switch (type) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x09:
    case 0x0C:
    case 0x0D:
    case 0x0E:
    case 0x0F:
    case 0x10:
    case 0x14:
    case 0x15:
    case 0x16:
    case 0x17:
    case 0x18:
        return true;
    default:
        return false;
    }
}

// The bytes a field of `type` takes in a record, or 0 when `size` cannot be right.
int WidthOf(FieldType type, int size) {
    switch (type) {
    case FieldType::Alpha:
    case FieldType::Bytes:
        return size >= 1 ? size : 0;
    case FieldType::Short:
        return size == 2 ? 2 : 0;
    case FieldType::Date:
    case FieldType::Long:
    case FieldType::Time:
    case FieldType::AutoIncrement:
        return size == 4 ? 4 : 0;
    case FieldType::Money:
    case FieldType::Number:
    case FieldType::Timestamp:
        return size == 8 ? 8 : 0;
    case FieldType::Logical:
        return size == 1 ? 1 : 0;
    case FieldType::Bcd:
        return size <= 32 ? 17 : 0; // the header gives the number of decimals
    default:
        return size >= 10 ? size : 0; // memo kin: a leader, then 10 bytes of pointer
    }
}

} // namespace

Header ParseHeader(const QByteArray &raw, qint64 fileSize, const QString &path) {
    if (fileSize < MinimalHeaderSize || raw.size() < MinimalHeaderSize)
        throw LegacyError(QStringLiteral("文件 '%1' 太短，不是旧系统的表文件").arg(Shown(path)));
    const Bytes bytes(raw);
    Header header;
    header.recordSize = int(bytes.U16(AtRecordSize));
    header.headerSize = int(bytes.U16(AtHeaderSize));
    header.fileType = int(bytes.U8(AtFileType));
    header.recordCount = bytes.U32(AtRecordCount);
    header.usedBlocks = int(bytes.U16(AtUsedBlocks));
    header.fileBlocks = int(bytes.U16(AtFileBlocks));
    header.firstBlock = int(bytes.U16(AtFirstBlock));
    header.lastBlock = int(bytes.U16(AtLastBlock));
    header.primaryKeyFields = int(bytes.U16(AtKeyFields));
    header.sortOrder = int(bytes.U8(AtSortOrder));
    header.versionId = int(bytes.U8(AtVersion));

    if (header.versionId < 3 || header.versionId > 12)
        throw LegacyError(QStringLiteral("文件 '%1' 不是可以读取的旧系统表文件（版本号 %2）")
                              .arg(Shown(path))
                              .arg(header.versionId));
    if (header.fileType != 0 && header.fileType != 2)
        throw LegacyError(
            QStringLiteral("文件 '%1' 是旧系统的索引文件，不是数据表").arg(Shown(path)));
    const int blockKiB = int(bytes.U8(AtBlockKiB));
    if (blockKiB != 1 && blockKiB != 2 && blockKiB != 3 && blockKiB != 4 && blockKiB != 8 &&
        blockKiB != 16 && blockKiB != 32)
        Damaged(path, QStringLiteral("块长度 %1 KB 不是有效值").arg(blockKiB));
    header.blockSize = blockKiB * 1024;

    const bool extended = header.versionId >= 5;
    const int fieldList = extended ? FieldList4 : FieldListBefore4;
    if (header.headerSize < fieldList || header.headerSize > fileSize)
        Damaged(path, QStringLiteral("文件头长度 %1 与文件长度 %2 不符")
                          .arg(header.headerSize)
                          .arg(fileSize));
    if (raw.size() < header.headerSize)
        Damaged(path, QStringLiteral("文件头不完整"));

    const std::uint32_t key = extended ? bytes.U32(AtEncryption4) : bytes.U32(AtEncryption);
    if (key != 0)
        throw LegacyError(QStringLiteral("旧系统的表文件 '%1' 设有密码（已加密），无法读取；"
                                         "请先在旧系统里去掉这张表的密码")
                              .arg(Shown(path)));
    if (extended)
        header.codePage = int(bytes.U16(AtCodePage));

    const int fieldCount = int(bytes.U16(AtFieldCount));
    // Field list, table-name pointer, one name pointer per field, the table name, then
    // the field names: all of it inside the header.
    const int tableNameSize = header.versionId >= 12 ? 261 : 79;
    const qint64 namesAt =
        qint64(fieldList) + 2 * qint64(fieldCount) + 4 + 4 * qint64(fieldCount) + tableNameSize;
    if (fieldCount < 1 || fieldCount > 255 || namesAt + fieldCount > header.headerSize)
        Damaged(path, QStringLiteral("字段个数 %1 与文件头长度不符").arg(fieldCount));

    int offset = 0;
    for (int i = 0; i < fieldCount; ++i) {
        const unsigned type = bytes.U8(fieldList + 2 * i);
        const int size = int(bytes.U8(fieldList + 2 * i + 1));
        if (!IsKnownType(type))
            throw LegacyError(QStringLiteral("旧系统的表文件 '%1' 的第 %2 个字段是无法识别的"
                                             "类型 0x%3")
                                  .arg(Shown(path))
                                  .arg(i + 1)
                                  .arg(type, 2, 16, QLatin1Char('0')));
        Field field;
        field.type = FieldType(type);
        field.size = size;
        field.width = WidthOf(field.type, size);
        if (field.width == 0)
            Damaged(path, QStringLiteral("第 %1 个字段（%2）的长度 %3 不是有效值")
                              .arg(i + 1)
                              .arg(TypeName(field.type))
                              .arg(size));
        field.offset = offset;
        offset += field.width;
        header.fields.append(field);
    }
    if (offset != header.recordSize)
        Damaged(path, QStringLiteral("记录长度 %1 与各字段长度之和 %2 不符")
                          .arg(header.recordSize)
                          .arg(offset));
    if (header.recordSize + 6 > header.blockSize)
        Damaged(path, QStringLiteral("记录长度 %1 放不进 %2 字节的数据块")
                          .arg(header.recordSize)
                          .arg(header.blockSize));

    GbkText text;
    const int tableNameAt = int(namesAt) - tableNameSize;
    const int tableNameEnd = int(qstrnlen(bytes.At(tableNameAt), tableNameSize));
    header.tableName = text.Decode(bytes.At(tableNameAt), tableNameEnd).value_or(QString());

    int at = int(namesAt);
    for (Field &field : header.fields) {
        const int room = header.headerSize - at;
        const int length = int(qstrnlen(bytes.At(at), size_t(room)));
        if (length >= room)
            Damaged(path, QStringLiteral("字段名区没有结束符"));
        const std::optional<QString> name = text.Decode(bytes.At(at), length);
        if (!name || name->isEmpty())
            Damaged(path, QStringLiteral("字段名不是有效的 GBK 文字"));
        field.name = *name;
        at += length + 1;
    }
    return header;
}

} // namespace legacy
