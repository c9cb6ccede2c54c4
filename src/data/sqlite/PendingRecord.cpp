#include "PendingRecord.h"

#include "Exceptions.h"
#include "JournalFile.h"
#include "sql/JournalSql.h"

#include <sqlite3.h>

namespace sqlite {

PendingRecord::PendingRecord(const QString &path, const JournalEntry &entry) {
    try {
        connection_.Open(path, false);
        RefuseUnlessJournalTable(connection_, "main", path);
        connection_.Execute("PRAGMA synchronous=FULL");
        connection_.Execute("BEGIN IMMEDIATE");
        open_ = true;
        const BoundStatement insert =
            JournalInsert(QuotedIdentifier(JournalTable().stem), entry, '?');
        OneOffStatement statement(connection_, insert.sql);
        for (int i = 0; i < insert.parameters.size(); ++i) {
            const QByteArray utf8 = insert.parameters[i].toString().toUtf8();
            const int rc = sqlite3_bind_text64(statement.Get(), i + 1, utf8.constData(),
                                               static_cast<sqlite3_uint64>(utf8.size()),
                                               SQLITE_TRANSIENT, SQLITE_UTF8);
            if (rc != SQLITE_OK)
                connection_.Fail(rc);
        }
        const int rc = sqlite3_step(statement.Get());
        if (rc != SQLITE_DONE)
            connection_.Fail(rc);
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
