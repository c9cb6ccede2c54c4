#pragma once

#ifndef RENSHI_DATA_INTERNALS
#error "src/data/backup/ is private to renshi_data: include the headers at src/data's root"
#endif

#include "Backup.h"
#include "Progress.h"

namespace backup {

// A table file as checked: its rows, and the SHA-256 of its bytes.
struct CheckedFile {
    qint64 rows = 0;
    QString sha256;
};

// The engine's integrity check of the table file `path` (holding the plain table `table`)
// and its SHA-256, worked out at once on two threads. `progress` is told the share done as
// `before` + the bytes hashed of `total`. Throws EDatabaseError (the engine's message) or
// EBackupCancelled.
CheckedFile CheckAndHash(const QString &path, const QString &table, Progress &progress,
                         qint64 before, qint64 total);

// CheckBackup, its progress told through `progress`'s current phase.
BackupManifest CheckBackupFolder(const QString &folder, Progress &progress);

} // namespace backup
