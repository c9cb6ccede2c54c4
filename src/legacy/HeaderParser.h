#pragma once

#include "LegacyFormat.h"

#include <QByteArray>
#include <QString>

namespace legacy {

// Reads and checks the header of a table file: `bytes` is the start of the file (at most
// the header), `fileSize` the whole file's length, `path` names the file in messages.
// Every offset, size and count is checked against the file before use; a header that
// does not hold together, an index file, an unknown field type or an encrypted table is
// a LegacyError naming the file.
Header ParseHeader(const QByteArray &bytes, qint64 fileSize, const QString &path);

// The smallest start of a file that ParseHeader needs to tell a table file at all.
constexpr int MinimalHeaderSize = 0x58;

} // namespace legacy
