#include "WaitingRecords.h"

#include "PersonnelSchema.h"

#include "Exceptions.h"
#include "JournalFile.h"
#include "Schema.h"
#include "SqliteConnection.h"
#include "sql/JournalSql.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

namespace sqlite {

const QString kWaitingRecordsTable = QStringLiteral("日志待转");

namespace {
const QByteArray &Waiting() {
    static const QByteArray name = "main." + QuotedIdentifier(kWaitingRecordsTable);
    return name;
}

// The journal's columns, in its order, as one list.
QByteArray ColumnList() {
    QByteArrayList names;
    for (const ColumnInfo &column : JournalColumns())
        names << QuotedIdentifier(column.name);
    return names.join(", ");
}
} // namespace

void KeepWaitingRecord(SqliteConnection &connection, const JournalEntry &entry) {
    static const QByteArray create = [] {
        QByteArrayList columns;
        for (const ColumnInfo &column : JournalColumns())
            columns << QuotedIdentifier(column.name) + " TEXT";
        return "CREATE TABLE IF NOT EXISTS " + Waiting() + " (" + columns.join(", ") + ")";
    }();
    // Kept prepared on the connection: a write after the first finds the table there and
    // the statement does nothing, without being parsed again.
    StatementUse(connection, create).Step();
    InsertJournalRow(connection, Waiting(), entry);
}

bool RecordsWait(SqliteConnection &connection) {
    {
        StatementUse found(connection, "SELECT 1 FROM main.sqlite_master WHERE type = 'table' "
                                       "AND name = ?1");
        found.BindText(1, kWaitingRecordsTable);
        if (!found.Step())
            return false;
    }
    StatementUse any(connection, "SELECT 1 FROM " + Waiting() + " LIMIT 1");
    return any.Step();
}

void MoveWaitingRecords(SqliteConnection &connection) {
    static const QByteArray move = "INSERT INTO journal." + QuotedIdentifier(JournalTable().stem) +
                                   " (" + ColumnList() + ") SELECT " + ColumnList() + " FROM " +
                                   Waiting() + " ORDER BY rowid; DELETE FROM " + Waiting() + ";";
    connection.Execute("BEGIN IMMEDIATE");
    try {
        connection.Execute(move.constData());
        connection.Execute("COMMIT");
    } catch (...) {
        sqlite3_exec(connection.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void MoveWaitingRecordsIn(const QString &directory) {
    const QString journal = JournalPath(directory);
    if (!JournalExists(journal))
        return;
    const QDir dir(directory.isEmpty() ? QStringLiteral(".") : directory);
    QStringList files;
    for (const TableDef &def : AllTables())
        files << def.FileName();
    // The personnel file's two keep the records of their own writes too.
    files << personnel::FileStem + QStringLiteral(".db")
          << dictionary::FileStem + QStringLiteral(".db");
    for (const QString &file : std::as_const(files)) {
        const QString path = dir.filePath(file);
        // A table file that is missing has no records waiting; it says so where it is used.
        if (!QFileInfo(path).isFile())
            continue;
        try {
            SqliteConnection connection;
            connection.Open(path, false);
            if (!RecordsWait(connection))
                continue;
            connection.Execute("PRAGMA main.journal_mode=DELETE; PRAGMA main.synchronous=FULL");
            AttachJournalFile(connection, journal);
            MoveWaitingRecords(connection);
        } catch (const EDatabaseError &error) {
            throw EJournalError(JournalWriteFailed(error.Message()), error.SystemError());
        }
    }
}

} // namespace sqlite
