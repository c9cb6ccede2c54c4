#include "JournalPrune.h"

#include "Exceptions.h"
#include "RowStore.h"
#include "postgres/PgConnection.h"
#include "postgres/ServerJournal.h"
#include "postgres/ServerSchema.h"
#include "postgres/StoreChoice.h"
#include "sql/JournalSql.h"
#include "sqlite/JournalFile.h"
#include "sqlite/SqliteConnection.h"
#include "sqlite/WaitingRecords.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

namespace {

const QString &Stem() {
    return JournalTable().stem;
}

QByteArray DeleteBefore(const QByteArray &table, const QByteArray &mark) {
    return "DELETE FROM " + table + " WHERE " + QuotedIdentifier(JournalCol::Time) + " < " + mark;
}

int PruneFile(const QString &path, const QString &cutoff,
              const std::function<JournalEntry(int)> &record) {
    if (!sqlite::JournalExists(path))
        throw EDatabaseError(
            QStringLiteral("数据目录 '%1' 没有日志表，请用 renshi-admin upgrade 添加")
                .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
    const QByteArray table = QuotedIdentifier(Stem());
    // A record still waiting in a table file may be older than the cut as well.
    sqlite::MoveWaitingRecordsIn(QFileInfo(path).path());
    try {
        SqliteConnection connection;
        sqlite::OpenJournalToWrite(connection, path);
        connection.Execute("BEGIN IMMEDIATE");
        try {
            int deleted = 0;
            {
                StatementUse remove(connection, DeleteBefore(table, "?1"));
                remove.BindText(1, cutoff);
                remove.Step();
                deleted = sqlite3_changes(connection.Handle());
            }
            sqlite::InsertJournalRow(connection, table, record(deleted));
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

int PruneOnServer(const QString &serviceFile, const QString &cutoff,
                  const std::function<JournalEntry(int)> &record) {
    PgConnection connection;
    connection.SetSubject(Stem());
    connection.Open(serviceFile);
    const QString schema = postgres::CurrentSchema(connection);
    if (!postgres::JournalIn(connection, schema))
        throw EDatabaseError(ServerMessage::NoJournal(connection.Server()));
    const QByteArray table = postgres::Qualified(schema, Stem());
    try {
        connection.Exec("BEGIN");
        try {
            // "C": the times compare as their text, whatever the database's collation.
            const int deleted =
                int(connection.Exec(DeleteBefore(table, "$1 COLLATE \"C\""), {cutoff}).Changed());
            postgres::InsertJournalRow(connection, schema, record(deleted));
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

} // namespace

int PruneJournalAt(const QString &directory, const QDateTime &before,
                   const std::function<JournalEntry(int deleted)> &record) {
    const QDir dir(directory.isEmpty() ? QStringLiteral(".") : directory);
    const QString serviceFile = dir.filePath(kServerFileName);
    const QString cutoff = StoredTimeText(before);
    if (!QFileInfo::exists(serviceFile))
        return PruneFile(sqlite::JournalPath(directory), cutoff, record);
    if (postgres::UsesServerFunctions(serviceFile))
        throw EDatabaseError(QStringLiteral("本工作站只通过服务器的函数使用数据，"
                                            "不能删除日志的行"));
    return PruneOnServer(serviceFile, cutoff, record);
}
