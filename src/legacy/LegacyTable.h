#pragma once

#include "FieldDecoder.h"
#include "LegacyFormat.h"
#include "MemoFile.h"

#include <QFile>
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>
#include <vector>

namespace legacy {

// Reads a table file of the earlier system record by record, following the chain of its
// data blocks from the first. One block is held at a time, whatever the table's size.
// A keyed table is read the same way: its index files are not needed. Every failure is a
// LegacyError naming the file: a damaged header, a chain that loops or leaves the file,
// fewer or more records than the header claims, a field whose bytes are not a value of
// its type (naming row and column), a missing or damaged memo file.
class LegacyTable {
public:
    explicit LegacyTable(const QString &path);
    ~LegacyTable(); // wipes the last block read: it may hold clear-text passwords
    LegacyTable(const LegacyTable &) = delete;
    LegacyTable &operator=(const LegacyTable &) = delete;

    const Header &TableHeader() const { return header_; }
    const QString &Path() const { return path_; }

    // The next record's values, one per field (see FieldDecoder for their types); false
    // once every record has been read.
    bool Next(QVector<QVariant> &values);
    // Records returned so far.
    qint64 RowsRead() const { return rowsRead_; }

private:
    [[noreturn]] void Damaged(const QString &why) const;
    void LoadBlock(int number);

    QString path_;
    QFile file_;
    qint64 fileSize_ = 0;
    Header header_;
    MemoFile memo_;
    FieldDecoder decoder_;

    QByteArray block_;
    std::vector<bool> visited_;
    int nextBlock_ = 0; // the block to load after this one; 0: none
    int recordsInBlock_ = 0;
    int recordInBlock_ = 0;
    qint64 rowsRead_ = 0;
};

} // namespace legacy
