#include "PendingRecord.h"

#include "Exceptions.h"
#include "JournalFile.h"
#include "sql/JournalSql.h"

#include <sqlite3.h>

namespace sqlite {

PendingRecord::PendingRecord(const QString &path, const JournalEntry &entry) {
    try {
        OpenJournalToWrite(connection_, path);
        connection_.Execute("BEGIN IMMEDIATE");
        open_ = true;
        InsertJournalRow(connection_, QuotedIdentifier(JournalTable().stem), entry);
    } catch (const EDatabaseError &error) {
        throw EDatabaseError(JournalWriteFailed(error.Message()), error.SystemError());
    }
}

PendingRecord::~PendingRecord() {
    if (open_)
        sqlite3_exec(connection_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void PendingRecord::Commit() {
    try {
        connection_.Execute("COMMIT");
        open_ = false;
    } catch (const EDatabaseError &error) {
        throw EDatabaseError(JournalWriteFailed(error.Message()), error.SystemError());
    }
}

} // namespace sqlite
