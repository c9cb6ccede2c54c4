// The deletion of old journal rows on the table files.

#include "JournalPrune.h"

#include "EngineMessages.h"
#include "Exceptions.h"
#include "JournalFile.h"
#include "SqliteConnection.h"
#include "WaitingRecords.h"
#include "sql/JournalSql.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

namespace sqlite {

namespace {
QByteArray DeleteBefore(const QByteArray &table, const QByteArray &mark) {
    return "DELETE FROM " + table + " WHERE " + QuotedIdentifier(JournalCol::Time) + " < " + mark;
}
} // namespace

int PruneJournalFile(const QString &path, const QString &cutoff,
                     const std::function<JournalEntry(int)> &record) {
    if (!JournalExists(path))
        throw EDatabaseError(
            QStringLiteral("数据目录 '%1' 没有日志表，请用 renshi-admin upgrade 添加")
                .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
    const QByteArray table = QuotedIdentifier(JournalTable().stem);
    // A record still waiting in a table file may be older than the cut as well.
    MoveWaitingRecordsIn(QFileInfo(path).path());
    try {
        SqliteConnection connection;
        OpenJournalToWrite(connection, path);
        connection.Execute("BEGIN IMMEDIATE");
        try {
            int deleted = 0;
            {
                StatementUse remove(connection, DeleteBefore(table, "?1"));
                remove.BindText(1, cutoff);
                remove.Step();
                deleted = sqlite3_changes(connection.Handle());
            }
            InsertJournalRow(connection, table, record(deleted));
            connection.Execute("COMMIT");
            return deleted;
        } catch (...) {
            sqlite3_exec(connection.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    } catch (const EDatabaseError &error) {
        throw EDatabaseError(JournalWriteFailed(error.Message()), error.SystemError());
    }
}

} // namespace sqlite
