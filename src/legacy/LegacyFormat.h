#pragma once

#include <QString>
#include <QVector>
#include <cstdint>

// What the header of an earlier-system table file says. All numbers in the header are
// low byte first; the values in the records are high byte first.
namespace legacy {

enum class FieldType : std::uint8_t {
    Alpha = 0x01,
    Date = 0x02,
    Short = 0x03,
    Long = 0x04,
    Money = 0x05,
    Number = 0x06,
    Logical = 0x09,
    Memo = 0x0C,
    Blob = 0x0D,
    FormattedMemo = 0x0E,
    Ole = 0x0F,
    Graphic = 0x10,
    Time = 0x14,
    Timestamp = 0x15,
    AutoIncrement = 0x16,
    Bcd = 0x17,
    Bytes = 0x18,
};

struct Field {
    QString name;
    FieldType type = FieldType::Alpha;
    int size = 0;   // as the header gives it; for BCD the number of decimals
    int width = 0;  // bytes the field takes in a record
    int offset = 0; // from the start of the record
};

struct Header {
    int recordSize = 0;
    int headerSize = 0;
    int fileType = 0;
    int blockSize = 0; // bytes
    std::uint32_t recordCount = 0;
    int usedBlocks = 0;
    int fileBlocks = 0;
    int firstBlock = 0; // counted from 1; 0: no data block
    int lastBlock = 0;
    int versionId = 0; // 3: 3.0, 4: 3.5, 5-9: 4.x, 10-11: 5.x, 12: 7.x
    int codePage = 0;  // 0 when the version does not record one
    int sortOrder = 0;
    int primaryKeyFields = 0;
    QString tableName;
    QVector<Field> fields;
};

// Memo, BLOB and the kin that keep their value in the memo file beside the table.
bool KeepsValueInMemoFile(FieldType type);
// Memo and formatted memo: their value is text.
bool IsMemoText(FieldType type);
// The type's name in messages: "字母型 (A)".
QString TypeName(FieldType type);
// "3.0", "4.x" for a version id, as a message shows it.
QString VersionText(int versionId);

} // namespace legacy
