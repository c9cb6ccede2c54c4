#pragma once

#ifndef RENSHI_DATA_INTERNALS
#error "src/data/backup/ is private to renshi_data: include the headers at src/data's root"
#endif

#include "Backup.h"
#include "Progress.h"

namespace backup {

// CheckBackup, its progress told through `progress`'s current phase.
BackupManifest CheckBackupFolder(const QString &folder, Progress &progress);

} // namespace backup
