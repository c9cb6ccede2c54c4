#include "ServerLoad.h"

#include "Exceptions.h"
#include "PgConnection.h"
#include "ServerSchema.h"
#include "SqlText.h"

struct ServerLoad::State {
    PgConnection connection;
    QString schema;
    bool begun = false; // the transaction, from the first table on
    bool committed = false;
    QByteArray insert; // the started table's
};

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
    if (connection.Exec("SELECT 1 FROM " + table + " LIMIT 1").Rows() > 0)
        throw ETableHoldsRows(ServerMessage::HoldsRows(connection.Server(), def.stem), def.stem);
    QByteArrayList names, marks;
    for (const ColumnDef &column : def.columns) {
        names << QuotedIdentifier(column.name);
        marks << "$" + QByteArray::number(names.size());
    }
    state_->insert =
        "INSERT INTO " + table + " (" + names.join(", ") + ") VALUES (" + marks.join(", ") + ")";
}

void ServerLoad::Insert(const RowStore::Values &values) {
    state_->connection.Exec(state_->insert, values);
}

void ServerLoad::FinishTable() {
    state_->insert.clear();
}

void ServerLoad::Commit() {
    state_->connection.Exec("COMMIT");
    state_->committed = true;
}
