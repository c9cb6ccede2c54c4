#pragma once

#include "GbkText.h"
#include "LegacyFormat.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>

namespace legacy {

// A field's bytes that do not make a value of its type; `why` says what is wrong.
struct FieldFault {
    QString why;
};

// Where a memo kin's value lives: in the record's leader or in the memo file.
struct MemoPointer {
    std::uint32_t offset = 0; // low byte: the entry in a shared block; 0xFF: a block of its own
    std::uint32_t length = 0;
    int modification = 0;
};

// Decodes one field of a record. The value is a null QVariant when the field holds no
// value; otherwise:
//   alpha, memo                   QString (trailing NULs dropped; GBK)
//   short, long, autoincrement    qlonglong
//   number, money                 double
//   logical                       bool
//   date / time / timestamp       QDate / QTime / QDateTime (UTC, no time zone meant)
//   BCD                           QString, the exact decimal text ("-12.34")
//   bytes, BLOB, OLE, graphic     QByteArray
// `readMemo` fetches a value from the memo file; it is called only for values that do not
// fit the record's leader. Throws FieldFault.
class FieldDecoder {
public:
    using MemoReader = std::function<QByteArray(const Field &, const MemoPointer &)>;
    explicit FieldDecoder(MemoReader readMemo) : readMemo_(std::move(readMemo)) {}

    QVariant Decode(const Field &field, const char *bytes);

private:
    QVariant Text(const char *bytes, int size);
    QVariant Memo(const Field &field, const char *bytes);

    MemoReader readMemo_;
    GbkText text_;
};

// The high-byte-first, sign-flipped encodings, exposed for the tests of the edge values.
// Return false when the bytes are all zero (no value).
bool DecodeInteger(const char *bytes, int size, qint64 &value);
bool DecodeDouble(const char *bytes, double &value);

} // namespace legacy
