#pragma once

// Hand-made table files of the earlier system, laid out byte by byte here, for what the
// independent writer cannot make: versions before 7.x, other block sizes, a chain whose
// blocks are not in file order, and (by patching the result) damaged files.

#include <QByteArray>
#include <QVector>

struct HandField {
    unsigned char type; // 0x01 alpha, 0x03 short, 0x09 logical, ...
    unsigned char size; // as the header gives it
    QByteArray name;    // GBK bytes
    int width;          // bytes in a record
};

struct HandTable {
    int versionId = 12; // 3: 3.0 ... 12: 7.x
    int blockKiB = 2;
    int codePage = 936; // written only from version id 5 (4.x) on
    QVector<HandField> fields;
    QVector<QByteArray> records; // each exactly the record size
    int recordsPerBlock = 0;     // 0: as many as fit
    bool reverseChain = false;   // blocks stored last-to-first in the file, chained in order
};

// The file's bytes. Header (low byte first):
//   0x00 u16 record size        0x02 u16 header size        0x04 u8 file type (2: plain)
//   0x05 u8  block size in KiB  0x06 u32 record count       0x0A u16 blocks in use
//   0x0C u16 blocks in file     0x0E u16 first block        0x10 u16 last block
//   0x21 u16 field count        0x25 u32 3.x key (0: none; 4.x on: 0xFF00FF00)
//   0x29 u8  sort order         0x39 u8  version id
//   4.x on: 0x5C u32 key (0: not encrypted), 0x6A u16 code page, field list at 0x78;
//   before: field list at 0x58.
//   Field list: type, size per field; then a 4-byte table-name pointer, 4 bytes per
//   field name pointer, the table name (79 bytes, 261 from 7.x), the field names each
//   ending in NUL, and (4.x on) the field numbers, u16 each.
// The header is padded to 2048 bytes; each block is 6 bytes (next, previous, offset of
// the last record: u16, u16, i16) followed by its records.
QByteArray MakeHandTable(const HandTable &table);

// Offsets in a hand-made file, for the damaged-file cases.
constexpr int HandHeaderSize = 2048;
int HandFieldNamesAt(const HandTable &table); // the first field name

void PutU16(QByteArray &bytes, int at, unsigned value);
void PutU32(QByteArray &bytes, int at, quint32 value);
