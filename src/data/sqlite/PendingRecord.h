#pragma once

#ifndef RENSHI_DATA_INTERNALS
#error "src/data/sqlite/ is private to renshi_data: include the headers at src/data's root"
#endif

#include "Journal.h"
#include "SqliteConnection.h"

#include <QString>

namespace sqlite {

// A record in the journal file `path` for work that is not a write of a table (a restore
// moving files): written in a write transaction taken before the work and committed after
// it, so that a journal that cannot be written refuses before anything is done. Throws
// EDatabaseError naming the journal.
class PendingRecord {
public:
    PendingRecord(const QString &path, const JournalEntry &entry);
    ~PendingRecord(); // rolled back unless committed
    PendingRecord(const PendingRecord &) = delete;
    PendingRecord &operator=(const PendingRecord &) = delete;

    void Commit();

private:
    SqliteConnection connection_;
    bool open_ = false;
};

} // namespace sqlite
