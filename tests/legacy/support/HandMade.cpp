#include "HandMade.h"

void PutU16(QByteArray &bytes, int at, unsigned value) {
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char((value >> 8) & 0xFF);
}

void PutU32(QByteArray &bytes, int at, quint32 value) {
    PutU16(bytes, at, value & 0xFFFF);
    PutU16(bytes, at + 2, value >> 16);
}

namespace {
int FieldListAt(const HandTable &table) {
    return table.versionId >= 5 ? 0x78 : 0x58;
}
int RecordSize(const HandTable &table) {
    int size = 0;
    for (const HandField &field : table.fields)
        size += field.width;
    return size;
}
} // namespace

int HandFieldNamesAt(const HandTable &table) {
    const int count = int(table.fields.size());
    return FieldListAt(table) + 2 * count + 4 + 4 * count + (table.versionId >= 12 ? 261 : 79);
}

QByteArray MakeHandTable(const HandTable &table) {
    const int recordSize = RecordSize(table);
    const int blockSize = table.blockKiB * 1024;
    const int perBlock =
        table.recordsPerBlock > 0 ? table.recordsPerBlock : (blockSize - 6) / recordSize;
    const int records = int(table.records.size());
    const int blocks = records == 0 ? 0 : (records + perBlock - 1) / perBlock;

    QByteArray header(HandHeaderSize, '\0');
    PutU16(header, 0x00, unsigned(recordSize));
    PutU16(header, 0x02, HandHeaderSize);
    header[0x04] = 2; // a table without a key
    header[0x05] = char(table.blockKiB);
    PutU32(header, 0x06, quint32(records));
    PutU16(header, 0x0A, unsigned(blocks));
    PutU16(header, 0x0C, unsigned(blocks));
    PutU16(header, 0x0E, blocks == 0 ? 0 : (table.reverseChain ? unsigned(blocks) : 1));
    PutU16(header, 0x10, blocks == 0 ? 0 : (table.reverseChain ? 1 : unsigned(blocks)));
    PutU16(header, 0x21, unsigned(table.fields.size()));
    PutU32(header, 0x25, table.versionId >= 5 ? 0xFF00FF00u : 0);
    header[0x29] = char(0x62); // international sort order
    header[0x39] = char(table.versionId);
    if (table.versionId >= 5)
        PutU16(header, 0x6A, unsigned(table.codePage));
    int at = FieldListAt(table);
    for (const HandField &field : table.fields) {
        header[at++] = char(field.type);
        header[at++] = char(field.size);
    }
    at += 4 + 4 * int(table.fields.size()); // pointers: meaningless on disk
    const QByteArray name("hand");
    header.replace(at, name.size(), name);
    at = HandFieldNamesAt(table);
    for (const HandField &field : table.fields) {
        header.replace(at, field.name.size(), field.name);
        at += int(field.name.size()) + 1;
    }
    for (int i = 0; i < int(table.fields.size()) && table.versionId >= 5; ++i, at += 2)
        PutU16(header, at, unsigned(i + 1));

    QByteArray file = header;
    file.append(QByteArray(qsizetype(blocks) * blockSize, '\0'));
    for (int chained = 0; chained < blocks; ++chained) {
        // The chain's n-th block (counted from 0) sits at file block `stored` (from 1).
        auto storedAs = [&](int n) { return table.reverseChain ? blocks - n : n + 1; };
        const int stored = storedAs(chained);
        const int base = HandHeaderSize + (stored - 1) * blockSize;
        const int first = chained * perBlock;
        const int inBlock = qMin(perBlock, records - first);
        PutU16(file, base, chained + 1 < blocks ? unsigned(storedAs(chained + 1)) : 0);
        PutU16(file, base + 2, chained > 0 ? unsigned(storedAs(chained - 1)) : 0);
        PutU16(file, base + 4, unsigned((inBlock - 1) * recordSize));
        for (int r = 0; r < inBlock; ++r)
            file.replace(base + 6 + r * recordSize, recordSize, table.records[first + r]);
    }
    return file;
}
