#include "JournalFile.h"

#include "EngineMessages.h"
#include "Exceptions.h"
#include "SqliteConnection.h"
#include "TableFileChecks.h"
#include "sql/JournalSql.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <sqlite3.h>
#include <sys/stat.h>

namespace sqlite {

namespace {
const QByteArray kTable = QuotedIdentifier(JournalTable().stem);

QString ColumnText(sqlite3_stmt *statement, int column) {
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

void Bind(StatementUse &use, const QVector<QVariant> &parameters) {
    for (int i = 0; i < parameters.size(); ++i) {
        const QVariant &value = parameters[i];
        if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
            use.BindInt(i + 1, value.toLongLong());
        else
            use.BindText(i + 1, value.toString());
    }
}

bool HasRowCount(SqliteConnection &connection) {
    StatementUse found(connection, "SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND "
                                   "name = ?1");
    found.BindText(1, kRowCountTable);
    return found.Step();
}

QByteArray NoCaseEquals(const QByteArray &column, const QByteArray &mark) {
    return column + " = " + mark + " COLLATE NOCASE";
}

// The journal read through a connection of its own, opened for reading.
class FileJournalReader final : public SqlJournalReader {
public:
    FileJournalReader(const QString &path, const JournalFilter &filter) : SqlJournalReader(filter) {
        connection_.Open(path, true);
        RefuseUnlessJournalTable(connection_, "main", path);
        const QByteArray count = QuotedIdentifier(kRowCountTable);
        Use({.dialect = {.rowNumber = "rowid",
                         .mark = '?',
                         .beginWrite = "BEGIN IMMEDIATE",
                         .asText = "",
                         .returningRowNumber = "",
                         .caseFoldedEquals = NoCaseEquals},
             .table = kTable,
             .keptCount = HasRowCount(connection_)
                              ? "(SELECT " + count + " FROM " + count + " LIMIT 1)"
                              : QByteArray()});
    }

private:
    QVector<Integers> IntegerRows(const BoundStatement &statement) override {
        StatementUse use(connection_, statement.sql);
        Bind(use, statement.parameters);
        QVector<Integers> rows;
        while (use.Step()) {
            Integers values;
            for (int i = 0; i < sqlite3_column_count(use.Get()); ++i)
                values.append(sqlite3_column_type(use.Get(), i) == SQLITE_NULL
                                  ? std::nullopt
                                  : std::optional(sqlite3_column_int64(use.Get(), i)));
            rows.append(values);
        }
        return rows;
    }
    QVector<NumberedRow> NumberedRows(const BoundStatement &statement) override {
        StatementUse use(connection_, statement.sql);
        Bind(use, statement.parameters);
        QVector<NumberedRow> rows;
        while (use.Step()) {
            sqlite3_stmt *s = use.Get();
            rows.append({sqlite3_column_int64(s, 0),
                         {ColumnText(s, 1), ColumnText(s, 2), ColumnText(s, 3), ColumnText(s, 4),
                          ColumnText(s, 5), ColumnText(s, 6), ColumnText(s, 7)}});
        }
        return rows;
    }

    SqliteConnection connection_;
};
} // namespace

QString JournalPath(const QString &directory) {
    return QDir(directory.isEmpty() ? QStringLiteral(".") : directory)
        .filePath(JournalTable().FileName());
}

bool JournalExists(const QString &path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) == 0)
        return true;
    const int reason = errno;
    if (reason == ENOENT || reason == ENOTDIR)
        return false;
    throw EDatabaseError(EngineMessage::ForResult(SQLITE_CANTOPEN, path), reason);
}

void RefuseUnlessJournalTable(SqliteConnection &connection, const char *schema,
                              const QString &path) {
    StatementUse kind(connection, "SELECT type FROM pragma_table_list WHERE schema = ?1 AND "
                                  "name = ?2");
    kind.BindText(1, QString::fromLatin1(schema));
    kind.BindText(2, JournalTable().stem);
    if (!kind.Step())
        throw EDatabaseError(EngineMessage::WithoutTable(path, JournalTable().stem));
    if (ColumnText(kind.Get(), 0) != QLatin1String("table"))
        throw EDatabaseError(EngineMessage::NotPlainTable(path, JournalTable().stem));
}

void OpenJournalToWrite(SqliteConnection &connection, const QString &path) {
    connection.Open(path, false);
    RefuseUnlessJournalTable(connection, "main", path);
    connection.Execute("PRAGMA synchronous=FULL");
}

void AttachJournalFile(SqliteConnection &connection, const QString &path) {
    // The checks of a table file, before the engine opens it; the engine then opens it
    // with the connection's own flags (never through a link).
    TableFileChecks::RefuseUnlessRegularFile(path);
    sqlite3 *db = connection.Handle();
    const auto fail = [&](int rc) {
        sqlite3_exec(db, "DETACH DATABASE journal", nullptr, nullptr, nullptr);
        throw EDatabaseError(EngineMessage::ForResult(rc, path), sqlite3_system_errno(db));
    };
    {
        const QByteArray file = TableFileChecks::PathToOpen(path).toUtf8();
        OneOffStatement attach(connection, "ATTACH DATABASE ?1 AS journal");
        sqlite3_bind_text64(attach.Get(), 1, file.constData(),
                            static_cast<sqlite3_uint64>(file.size()), SQLITE_TRANSIENT,
                            SQLITE_UTF8);
        const int rc = sqlite3_step(attach.Get());
        if (rc != SQLITE_DONE)
            fail(sqlite3_extended_errcode(db));
    }
    sqlite3_exec(db, "PRAGMA journal.journal_mode=DELETE", nullptr, nullptr, nullptr);
    if (sqlite3_exec(db, "PRAGMA journal.synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(sqlite3_extended_errcode(db));
    try {
        RefuseUnlessJournalTable(connection, "journal", path);
    } catch (...) {
        sqlite3_exec(db, "DETACH DATABASE journal", nullptr, nullptr, nullptr);
        throw;
    }
}

void InsertJournalRow(SqliteConnection &connection, const QByteArray &table,
                      const JournalEntry &entry) {
    const BoundStatement insert = JournalInsert(table, entry, '?');
    OneOffStatement statement(connection, insert.sql);
    for (int i = 0; i < insert.parameters.size(); ++i) {
        const QByteArray utf8 = insert.parameters[i].toString().toUtf8();
        const int rc = sqlite3_bind_text64(statement.Get(), i + 1, utf8.constData(),
                                           static_cast<sqlite3_uint64>(utf8.size()),
                                           SQLITE_TRANSIENT, SQLITE_UTF8);
        if (rc != SQLITE_OK)
            connection.Fail(rc);
    }
    const int rc = sqlite3_step(statement.Get());
    if (rc != SQLITE_DONE)
        connection.Fail(rc);
}

void RecordInJournalFile(const QString &path, const JournalEntry &entry) {
    try {
        SqliteConnection connection;
        OpenJournalToWrite(connection, path);
        try {
            connection.Execute("PRAGMA journal_mode=DELETE");
        } catch (const EDatabaseError &) {
            // A file that cannot be written says so at the insert.
        }
        connection.Execute("BEGIN IMMEDIATE");
        try {
            InsertJournalRow(connection, kTable, entry);
            connection.Execute("COMMIT");
        } catch (...) {
            sqlite3_exec(connection.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    } catch (const EDatabaseError &error) {
        throw EJournalError(JournalWriteFailed(error.Message()), error.SystemError());
    }
}

std::unique_ptr<JournalReader> ReadJournalFile(const QString &path, const JournalFilter &filter) {
    return std::make_unique<FileJournalReader>(path, filter);
}

} // namespace sqlite
