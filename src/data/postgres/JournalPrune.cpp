// The deletion of old journal rows on a server read directly.

#include "JournalPrune.h"

#include "Exceptions.h"
#include "PgConnection.h"
#include "ServerJournal.h"
#include "ServerMessages.h"
#include "ServerSchema.h"
#include "sql/JournalSql.h"

namespace postgres {

namespace {
QByteArray DeleteBefore(const QByteArray &table, const QByteArray &mark) {
    return "DELETE FROM " + table + " WHERE " + QuotedIdentifier(JournalCol::Time) + " < " + mark;
}
} // namespace

int PruneServerJournal(const QString &serviceFile, const QString &cutoff,
                       const std::function<JournalEntry(int)> &record) {
    PgConnection connection;
    connection.SetSubject(JournalTable().stem);
    connection.Open(serviceFile);
    const QString schema = CurrentSchema(connection);
    if (!JournalIn(connection, schema))
        throw EDatabaseError(ServerMessage::NoJournal(connection.Server()));
    const QByteArray table = Qualified(schema, JournalTable().stem);
    try {
        connection.Exec("BEGIN");
        try {
            // "C": the times compare as their text, whatever the database's collation.
            const int deleted =
                int(connection.Exec(DeleteBefore(table, "$1 COLLATE \"C\""), {cutoff}).Changed());
            InsertJournalRow(connection, schema, record(deleted));
            connection.Exec("COMMIT");
            return deleted;
        } catch (...) {
            connection.ExecQuietly("ROLLBACK");
            throw;
        }
    } catch (const EDatabaseError &error) {
        throw EDatabaseError(JournalWriteFailed(error.Message()), error.SystemError());
    }
}

} // namespace postgres
