#pragma once

#include "FieldDecoder.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace legacy {

// The memo file beside a table ("人员.MB"): values of memo and BLOB fields too long for
// the record's leader. It is made of 4 KiB blocks; a value lives either in a block of its
// own (type 2: 9 bytes of header, then the value) or in a shared block (type 3: a list of
// 64 five-byte entries from byte 12, each giving the value's place in 16-byte units).
// Opened on first use; a missing or damaged file is a LegacyError naming it.
class MemoFile {
public:
    // `tablePath` names the table in messages; the memo file has its name with ".MB".
    explicit MemoFile(const QString &tablePath);

    QByteArray Read(const Field &field, const MemoPointer &pointer);
    // The memo file's path, or the first candidate when none exists.
    QString Path() const { return path_; }

private:
    [[noreturn]] void Damaged(const QString &why) const;
    void Open();
    QByteArray ReadAt(qint64 offset, qint64 size);

    QString tablePath_;
    QString path_;
    QFile file_;
    qint64 size_ = 0;
    bool opened_ = false;
};

// The file beside `tablePath` with the same stem and the extension `extension` in either
// letter case ("MB", "mb"); the upper-case name when neither exists.
QString Companion(const QString &tablePath, const QString &extension);

} // namespace legacy
