#pragma once

#include "BulkLoad.h"

#include <functional>

// Copies the three tables of the table files in `directory` into `into`, each in its
// file's row order and each column by name (letter case ignored; a column the file lacks
// stays without a value). Does not commit `into`. Returns the rows copied. `copied`, when
// given, is told the rows copied so far now and then; false stops the copy
// (EBackupCancelled).
// Copies the rows of the table file at `path` (the table def.stem) into the table `into`
// has started, in the file's row order and each column of `def` by name; `copied`, when
// given, is told the running total `rows` now and then, as above.
void CopyFileRows(const QString &path, const TableDef &def, BulkLoad &into, qint64 &rows,
                  const std::function<bool(qint64 copied)> &copied = {});

qint64 CopyTableFiles(const QString &directory, BulkLoad &into,
                      const std::function<bool(qint64 copied)> &copied = {});
