#include "ServerSnapshot.h"

#include "Backup.h"
#include "Journal.h"
#include "NewTableFiles.h"
#include "PgConnection.h"
#include "Schema.h"
#include "ServerSchema.h"
#include "SqlText.h"

namespace postgres {

namespace {
constexpr int kRowsPerFetch = 10000;

enum class Kind { Text, Flag, Integer };

Kind KindOf(const ColumnDef &column) {
    if (column.type.compare(QLatin1String("BOOLEAN"), Qt::CaseInsensitive) == 0)
        return Kind::Flag;
    if (column.type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
        return Kind::Integer;
    return Kind::Text;
}

bool Exists(PgConnection &connection, const QString &schema, const QString &table) {
    return connection
               .Exec("SELECT to_regclass($1) IS NOT NULL",
                     {QString::fromUtf8(Qualified(schema, table))})
               .Text(0, 0) == QLatin1String("t");
}
} // namespace

ServerCopy CopyServerTables(const QString &serviceFile, const QString &directory,
                            const std::function<bool(qint64, qint64)> &progress) {
    PgConnection connection;
    connection.Open(serviceFile);
    ServerCopy copy{connection.Server(), CurrentSchema(connection), {}, {}};
    QVector<TableDef> defs = AllTables();
    connection.Exec("BEGIN");
    try {
        // Every read below sees the one snapshot the first of them takes.
        connection.Exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY");
        // The first statement of the transaction takes its snapshot.
        copy.moment = QDateTime::fromMSecsSinceEpoch(
            connection.Exec("SELECT (extract(epoch FROM statement_timestamp()) * 1000)::bigint")
                .Integer(0, 0),
            Qt::UTC);
        if (Exists(connection, copy.schema, JournalTable().stem))
            defs << JournalTable();
        qint64 total = 0;
        for (const TableDef &def : std::as_const(defs)) {
            connection.SetSubject(def.stem);
            total += connection.Exec("SELECT count(*) FROM " + Qualified(copy.schema, def.stem))
                         .Integer(0, 0);
        }
        NewTableFiles files(directory);
        qint64 done = 0;
        for (const TableDef &def : std::as_const(defs)) {
            connection.SetSubject(def.stem);
            const QStringList missing = MissingColumns(connection, copy.schema, def, def.columns);
            QByteArrayList select;
            QVector<Kind> kinds;
            for (const ColumnDef &column : def.columns) {
                select << (missing.contains(column.name) ? QByteArray("NULL")
                                                         : QuotedIdentifier(column.name));
                kinds << KindOf(column);
            }
            files.StartTable(def);
            connection.Exec("DECLARE \"备份\" NO SCROLL CURSOR FOR SELECT " + select.join(", ") +
                            " FROM " + Qualified(copy.schema, def.stem) + " ORDER BY " +
                            QuotedIdentifier(QStringLiteral("行号")));
            RowStore::Values values(kinds.size());
            for (;;) {
                const PgResult rows = connection.Exec(
                    "FETCH FORWARD " + QByteArray::number(kRowsPerFetch) + " FROM \"备份\"");
                for (int r = 0; r < rows.Rows(); ++r) {
                    for (int c = 0; c < kinds.size(); ++c) {
                        if (rows.IsNull(r, c))
                            values[c] = QVariant();
                        else if (kinds[c] == Kind::Flag)
                            values[c] = rows.Text(r, c) == QLatin1String("t");
                        else if (kinds[c] == Kind::Integer)
                            values[c] = rows.Integer(r, c);
                        else
                            values[c] = rows.Text(r, c);
                    }
                    files.Insert(values);
                }
                done += rows.Rows();
                if (progress && !progress(done, total))
                    throw EBackupCancelled();
                if (rows.Rows() < kRowsPerFetch)
                    break;
            }
            connection.Exec("CLOSE \"备份\"");
            files.FinishTable();
            copy.tables << def.stem;
        }
        connection.Exec("COMMIT");
        files.Commit();
    } catch (...) {
        connection.ExecQuietly("ROLLBACK");
        throw;
    }
    return copy;
}

} // namespace postgres
