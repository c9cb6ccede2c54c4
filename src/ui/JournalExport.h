#pragma once

#include "Journal.h"

#include <QString>

// 导出 of 数据浏览: every row of the journal of `directory` that `filter` lets through,
// written to `path` as CSV (CsvText.h) in UTF-8 with a byte-order mark, a header row of
// the grid's titles and the cells as the grid shows them, oldest first: rows recorded
// while it writes come after the last one it counted and are left out. The file is
// replaced only once it is complete. Returns the number of rows written; throws
// EDatabaseError when the journal cannot be read and Exception when the file cannot be
// written, leaving any file at `path` as it was.
qint64 ExportJournal(const QString &directory, const JournalFilter &filter, const QString &path);
