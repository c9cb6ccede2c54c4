#pragma once

#ifndef RENSHI_DATA_INTERNALS
#error "src/data/sqlite/ is private to renshi_data: include the headers at src/data's root"
#endif

#include "Journal.h"

#include <QString>
#include <functional>

namespace sqlite {

// Deletes the journal rows of the journal file `path` whose 时间 sorts before `cutoff`
// (StoredTimeText) and writes `record`'s entry of how many went, in one transaction. Throws
// EDatabaseError naming the journal.
int PruneJournalFile(const QString &path, const QString &cutoff,
                     const std::function<JournalEntry(int deleted)> &record);

} // namespace sqlite
