#pragma once

#include "BulkLoad.h"

#include <functional>

// Copies the three tables of the table files in `directory` into `into`, each in its
// file's row order and each column by name (letter case ignored; a column the file lacks
// stays without a value). Does not commit `into`. Returns the rows copied. `copied`, when
// given, is told the rows copied so far now and then; false stops the copy
// (EBackupCancelled).
qint64 CopyTableFiles(const QString &directory, BulkLoad &into,
                      const std::function<bool(qint64 copied)> &copied = {});
