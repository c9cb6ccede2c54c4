#pragma once

#ifndef RENSHI_DATA_INTERNALS
#error "src/data/backup/ is private to renshi_data: include the headers at src/data's root"
#endif

#include <QString>
#include <functional>

namespace backup {

// The SHA-256 of the file at `path`, lower-case hex. `read` is told the bytes read so far
// after each block and stops the work by returning false (EBackupCancelled). When `copyTo`
// is an open descriptor, every block read is also written there: a copy whose hash is
// known to be that of what it holds. Throws EDatabaseError naming the file that failed.
QString FileSha256(const QString &path, const std::function<bool(qint64 bytes)> &read = {},
                   int copyTo = -1, const QString &copyPath = {});

} // namespace backup
