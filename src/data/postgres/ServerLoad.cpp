#include "ServerLoad.h"

#include "Exceptions.h"
#include "Journal.h"
#include "PgConnection.h"
#include "ServerJournal.h"
#include "ServerSchema.h"
#include "SqlText.h"
#include "sql/JournalSql.h"

namespace {
// Rows sent in one statement: a round trip per row would be most of a load's time.
constexpr int kRowsPerInsert = 500;
} // namespace

struct ServerLoad::State {
    PgConnection connection;
    ServerLoad::Into into = ServerLoad::Into::EmptyTables;
    QString schema;
    bool begun = false; // the transaction, from the first table on
    bool committed = false;
    QByteArray insert;        // the started table's, up to its VALUES
    QByteArrayList rowMarks;  // "($1, $2, …)" for each row of a full statement
    RowStore::Values pending; // the values of rows not yet sent
    int pendingRows = 0;
    int columnsKept = 0;

    void Begin() {
        if (begun)
            return;
        schema = postgres::CurrentSchema(connection);
        connection.Exec("BEGIN");
        begun = true;
    }
    void Send() {
        if (pendingRows == 0)
            return;
        connection.Exec(insert + rowMarks.mid(0, pendingRows).join(", "), pending);
        pending.clear();
        pendingRows = 0;
    }
    // For each column of the started table: whether the server's table has it. A server
    // made by an earlier version lacks the account state's columns.
    QVector<bool> kept;
    QStringList skipped; // the columns it lacks, by name
    QString table;       // the started table's name
};

namespace {
// A value that says nothing of an account's state, lost with nothing: none, False, 0.
bool SaysNothing(const QVariant &value) {
    if (value.isNull())
        return true;
    if (value.typeId() == QMetaType::Bool)
        return !value.toBool();
    return value.toString() == QLatin1String("0");
}
} // namespace

ServerLoad::ServerLoad(const QString &serviceFile, Into into) : state_(std::make_unique<State>()) {
    state_->into = into;
    state_->connection.Open(serviceFile);
}

ServerLoad::~ServerLoad() {
    if (state_->begun && !state_->committed)
        state_->connection.ExecQuietly("ROLLBACK");
}

QString ServerLoad::Server() const {
    return state_->connection.Server().Shown();
}

bool ServerLoad::HasTable(const QString &stem) {
    state_->Begin();
    return postgres::TableIn(state_->connection, state_->schema, stem);
}

void ServerLoad::Record(const JournalEntry &entry) {
    state_->Send();
    try {
        state_->Begin();
        PgConnection &connection = state_->connection;
        if (!postgres::JournalIn(connection, state_->schema))
            return;
        connection.SetSubject(JournalTable().stem);
        postgres::InsertJournalRow(connection, state_->schema, entry);
    } catch (const EDatabaseError &error) {
        throw EDatabaseError(JournalWriteFailed(error.Message()), error.SystemError());
    }
}

void ServerLoad::StartTable(const TableDef &def) {
    PgConnection &connection = state_->connection;
    state_->Begin();
    const QByteArray table = postgres::Qualified(state_->schema, def.stem);
    connection.SetSubject(def.stem);
    if (state_->into == Into::ReplacedRows)
        connection.Exec("DELETE FROM " + table);
    // The journal keeps what the server recorded before the load; the load's rows follow.
    else if (def.stem != JournalTable().stem &&
             connection.Exec("SELECT 1 FROM " + table + " LIMIT 1").Rows() > 0)
        throw ETableHoldsRows(ServerMessage::HoldsRows(connection.Server(), def.stem), def.stem);
    const QStringList missing =
        postgres::MissingColumns(connection, state_->schema, def, AccountStateColumns());
    state_->table = def.stem;
    state_->kept.clear();
    state_->skipped.clear();
    QByteArrayList names;
    for (const ColumnDef &column : def.columns) {
        const bool kept = !missing.contains(column.name);
        state_->kept << kept;
        if (!kept) {
            state_->skipped << column.name;
            continue;
        }
        names << QuotedIdentifier(column.name);
    }
    state_->columnsKept = int(names.size());
    state_->insert = "INSERT INTO " + table + " (" + names.join(", ") + ") VALUES ";
    state_->rowMarks.clear();
    for (int row = 0; row < kRowsPerInsert; ++row) {
        QByteArrayList marks;
        for (int c = 1; c <= state_->columnsKept; ++c)
            marks << "$" + QByteArray::number(row * state_->columnsKept + c);
        state_->rowMarks << "(" + marks.join(", ") + ")";
    }
    state_->pending.reserve(kRowsPerInsert * state_->columnsKept);
}

void ServerLoad::Insert(const RowStore::Values &values) {
    for (qsizetype c = 0; c < values.size(); ++c) {
        if (state_->kept.value(c, true)) {
            state_->pending << values[c];
        } else if (!SaysNothing(values[c])) {
            throw EDatabaseError(
                QStringLiteral("%1的数据表 %2 没有账户状态列（%3），表文件里却有它们的值；"
                               "请先对服务器运行 renshi-admin upgrade")
                    .arg(Server(), state_->table, state_->skipped.join(QStringLiteral("、"))));
        }
    }
    if (++state_->pendingRows == kRowsPerInsert)
        state_->Send();
}

void ServerLoad::FinishTable() {
    state_->Send();
    state_->insert.clear();
}

void ServerLoad::Commit() {
    state_->Send();
    state_->connection.Exec("COMMIT");
    state_->committed = true;
}
