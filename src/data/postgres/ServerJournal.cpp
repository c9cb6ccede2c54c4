#include "ServerJournal.h"

#include "Exceptions.h"
#include "PgConnection.h"
#include "ServerSchema.h"
#include "TableStore.h"
#include "sql/JournalSql.h"

namespace postgres {

namespace {
const QString &Stem() {
    return JournalTable().stem;
}

QByteArray LowerCEquals(const QByteArray &column, const QByteArray &mark) {
    return "lower(" + column + "::text COLLATE \"C\") = " + mark;
}

class ServerJournalReader final : public SqlJournalReader {
public:
    ServerJournalReader(const QString &serviceFile, const JournalFilter &filter)
        : SqlJournalReader(filter) {
        connection_.SetSubject(Stem());
        connection_.Open(serviceFile);
        const QString schema = CurrentSchema(connection_);
        if (!JournalIn(connection_, schema))
            throw EDatabaseError(ServerMessage::NoJournal(connection_.Server()));
        const QByteArray counter = Qualified(schema, kWriteCountTable);
        const bool kept =
            connection_
                .Exec("SELECT EXISTS (SELECT FROM pg_attribute WHERE attrelid = "
                      "to_regclass(quote_ident($1) || '.' || quote_ident($2)) AND attname = "
                      "'行数' AND NOT attisdropped)",
                      {schema, kWriteCountTable})
                .Text(0, 0) == QLatin1String("t");
        Use({.dialect = {.rowNumber = QuotedIdentifier(kRowNumberColumn),
                         .mark = '$',
                         .beginWrite = "BEGIN",
                         .asText = "::text",
                         .returningRowNumber = "",
                         .caseFoldedEquals = LowerCEquals},
             .table = Qualified(schema, Stem()),
             .keptCount = kept ? "(SELECT \"行数\" FROM " + counter + " WHERE \"表\" = '" +
                                     Stem().toUtf8() + "')"
                               : QByteArray()});
    }

private:
    QVector<Integers> IntegerRows(const BoundStatement &statement) override {
        const PgResult result = connection_.Exec(statement.sql, statement.parameters);
        QVector<Integers> rows;
        for (int r = 0; r < result.Rows(); ++r) {
            Integers values;
            for (int i = 0; i < result.Columns(); ++i)
                values.append(result.IsNull(r, i) ? std::nullopt
                                                  : std::optional(result.Integer(r, i)));
            rows.append(values);
        }
        return rows;
    }
    QVector<NumberedRow> NumberedRows(const BoundStatement &statement) override {
        const PgResult result = connection_.Exec(statement.sql, statement.parameters);
        QVector<NumberedRow> rows;
        for (int r = 0; r < result.Rows(); ++r)
            rows.append(
                {result.Integer(r, 0),
                 {result.Text(r, 1), result.Text(r, 2), result.Text(r, 3), result.Text(r, 4),
                  result.Text(r, 5), result.Text(r, 6), result.Text(r, 7)}});
        return rows;
    }

    PgConnection connection_;
};
} // namespace

QByteArrayList JournalTableStatements(const QString &schema) {
    return TableStatements(schema, JournalTable());
}

bool JournalIn(PgConnection &connection, const QString &schema) {
    return TableIn(connection, schema, Stem());
}

void InsertJournalRow(PgConnection &connection, const QString &schema, const JournalEntry &entry) {
    const BoundStatement insert = JournalInsert(Qualified(schema, Stem()), entry, '$');
    connection.Exec(insert.sql, insert.parameters);
}

bool ServerHasJournal(const QString &serviceFile) {
    PgConnection connection;
    connection.Open(serviceFile);
    return JournalIn(connection, CurrentSchema(connection));
}

void RecordOnServer(const QString &serviceFile, const JournalEntry &entry) {
    PgConnection connection;
    connection.SetSubject(Stem());
    connection.Open(serviceFile);
    const QString schema = CurrentSchema(connection);
    if (!JournalIn(connection, schema))
        return;
    try {
        InsertJournalRow(connection, schema, entry);
    } catch (const EDatabaseError &error) {
        throw EJournalError(JournalWriteFailed(error.Message()), error.SystemError());
    }
}

std::unique_ptr<JournalReader> ReadServerJournal(const QString &serviceFile,
                                                 const JournalFilter &filter) {
    return std::make_unique<ServerJournalReader>(serviceFile, filter);
}

} // namespace postgres
