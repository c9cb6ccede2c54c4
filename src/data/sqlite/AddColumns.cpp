#include "AddColumns.h"

#include "EngineMessages.h"
#include "Exceptions.h"
#include "SqlText.h"
#include "SqliteConnection.h"

#include <QDir>
#include <sqlite3.h>

namespace {
QString ColumnText(sqlite3_stmt *statement, int column) {
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

// The table's name as the file spells it; refused unless it is a plain table.
QString StoredTableName(SqliteConnection &connection, const QString &path, const QString &stem) {
    StatementUse find(connection, "SELECT name, type FROM pragma_table_list "
                                  "WHERE schema = 'main' AND name = ?1 COLLATE NOCASE");
    find.BindText(1, stem);
    if (!find.Step())
        throw EDatabaseError(EngineMessage::WithoutTable(path, stem));
    if (ColumnText(find.Get(), 1) != QLatin1String("table"))
        throw EDatabaseError(EngineMessage::NotPlainTable(path, stem));
    return ColumnText(find.Get(), 0);
}

QVector<ColumnDef> Missing(SqliteConnection &connection, const QString &table,
                           const QVector<ColumnDef> &columns) {
    QStringList present;
    {
        StatementUse info(connection, "PRAGMA table_info(" + QuotedIdentifier(table) + ")");
        while (info.Step())
            present << ColumnText(info.Get(), 1);
    }
    QVector<ColumnDef> missing;
    for (const ColumnDef &column : columns) {
        if (!present.contains(column.name, Qt::CaseInsensitive))
            missing << column;
    }
    return missing;
}
} // namespace

QStringList AddMissingColumns(const QString &directory, const TableDef &def,
                              const QVector<ColumnDef> &columns) {
    const QString path = QDir(directory).filePath(def.FileName());
    SqliteConnection connection;
    connection.Open(path, false);
    const QString table = StoredTableName(connection, path, def.stem);
    if (Missing(connection, table, columns).isEmpty())
        return {};
    if (connection.IsReadOnly())
        connection.Fail(SQLITE_READONLY);
    // The settings every writer of a table file uses: a file found in WAL mode goes back
    // to a rollback journal where no other program holds it, and the change is on the
    // disk when this returns.
    try {
        connection.Execute("PRAGMA journal_mode=DELETE");
    } catch (const EDatabaseError &) {
        // Another program has the file open in WAL mode; the change works either way.
    }
    connection.Execute("PRAGMA synchronous=FULL");
    // Looked at again inside the transaction: another run may have added them meanwhile.
    connection.Execute("BEGIN IMMEDIATE");
    QStringList added;
    try {
        for (const ColumnDef &column : Missing(connection, table, columns)) {
            const QByteArray sql = "ALTER TABLE " + QuotedIdentifier(table) + " ADD COLUMN " +
                                   QuotedIdentifier(column.name) + ' ' + column.type.toUtf8();
            connection.Execute(sql.constData());
            added << column.name;
        }
        connection.Execute("COMMIT");
    } catch (...) {
        sqlite3_exec(connection.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return added;
}
