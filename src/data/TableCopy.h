#pragma once

#include "BulkLoad.h"

// Copies the three tables of the table files in `directory` into `into`, each in its
// file's row order and each column by name (letter case ignored; a column the file lacks
// stays without a value). Does not commit `into`. Returns the rows copied.
qint64 CopyTableFiles(const QString &directory, BulkLoad &into);
