#pragma once

#include "BulkLoad.h"
#include "Journal.h"

#include <functional>

// Copies the journal of the table files in `directory` (日志.db, when there is one) into
// `into`, in the file's row order and each column by name, then the record that `record`
// makes of the rows copied: the copy's own record, loaded with them. Does not commit
// `into`. Returns the rows copied, the record not counted.
qint64 CopyJournalFile(const QString &directory, BulkLoad &into,
                       const std::function<JournalEntry(qint64 copied)> &record);
