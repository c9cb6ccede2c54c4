#include "ServerLoad.h"

#include "Exceptions.h"
#include "Journal.h"
#include "PgConnection.h"
#include "ServerSchema.h"
#include "SqlText.h"

struct ServerLoad::State {
    PgConnection connection;
    QString schema;
    bool begun = false; // the transaction, from the first table on
    bool committed = false;
    QByteArray insert; // the started table's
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

ServerLoad::ServerLoad(const QString &serviceFile) : state_(std::make_unique<State>()) {
    state_->connection.Open(serviceFile);
}

ServerLoad::~ServerLoad() {
    if (state_->begun && !state_->committed)
        state_->connection.ExecQuietly("ROLLBACK");
}

QString ServerLoad::Server() const {
    return state_->connection.Server().Shown();
}

void ServerLoad::StartTable(const TableDef &def) {
    PgConnection &connection = state_->connection;
    if (!state_->begun) {
        state_->schema = postgres::CurrentSchema(connection);
        connection.Exec("BEGIN");
        state_->begun = true;
    }
    const QByteArray table = postgres::Qualified(state_->schema, def.stem);
    connection.SetSubject(def.stem);
    // The journal keeps what the server recorded before the load; the load's rows follow.
    if (def.stem != JournalTable().stem &&
        connection.Exec("SELECT 1 FROM " + table + " LIMIT 1").Rows() > 0)
        throw ETableHoldsRows(ServerMessage::HoldsRows(connection.Server(), def.stem), def.stem);
    const QStringList missing =
        postgres::MissingColumns(connection, state_->schema, def, AccountStateColumns());
    state_->table = def.stem;
    state_->kept.clear();
    state_->skipped.clear();
    QByteArrayList names, marks;
    for (const ColumnDef &column : def.columns) {
        const bool kept = !missing.contains(column.name);
        state_->kept << kept;
        if (!kept) {
            state_->skipped << column.name;
            continue;
        }
        names << QuotedIdentifier(column.name);
        marks << "$" + QByteArray::number(names.size());
    }
    state_->insert =
        "INSERT INTO " + table + " (" + names.join(", ") + ") VALUES (" + marks.join(", ") + ")";
}

void ServerLoad::Insert(const RowStore::Values &values) {
    if (state_->skipped.isEmpty()) {
        state_->connection.Exec(state_->insert, values);
        return;
    }
    RowStore::Values kept;
    for (qsizetype c = 0; c < values.size(); ++c) {
        if (state_->kept.value(c, true)) {
            kept << values[c];
        } else if (!SaysNothing(values[c])) {
            throw EDatabaseError(
                QStringLiteral("%1的数据表 %2 没有账户状态列（%3），表文件里却有它们的值；"
                               "请先对服务器运行 renshi-admin upgrade")
                    .arg(Server(), state_->table, state_->skipped.join(QStringLiteral("、"))));
        }
    }
    state_->connection.Exec(state_->insert, kept);
}

void ServerLoad::FinishTable() {
    state_->insert.clear();
}

void ServerLoad::Commit() {
    state_->connection.Exec("COMMIT");
    state_->committed = true;
}
