#include "ServerTables.h"

#include "PgConnection.h"
#include "ServerSchema.h"
#include "SqlText.h"

struct ServerTables::State {
    PgConnection connection;
    QString schema; // found at the first use
};

ServerTables::ServerTables(const QString &serviceFile) : state_(std::make_unique<State>()) {
    state_->connection.Open(serviceFile);
}

ServerTables::~ServerTables() = default;

QString ServerTables::Server() const {
    return state_->connection.Server().Shown();
}

QString ServerTables::Schema() {
    if (state_->schema.isEmpty())
        state_->schema = postgres::CurrentSchema(state_->connection);
    return state_->schema;
}

QStringList ServerTables::Existing() {
    return postgres::ExistingTables(state_->connection, Schema());
}

void ServerTables::Create() {
    const QString schema = Schema();
    QByteArrayList statements = postgres::SchemaStatements(schema);
    // The schema may be there already, made by the database's owner for the tables.
    statements.first() = "CREATE SCHEMA IF NOT EXISTS " + QuotedIdentifier(schema);
    PgConnection &connection = state_->connection;
    connection.Exec("BEGIN");
    try {
        for (const QByteArray &statement : std::as_const(statements))
            connection.Exec(statement);
        connection.Exec("COMMIT");
    } catch (...) {
        connection.ExecQuietly("ROLLBACK");
        throw;
    }
}

QStringList ServerTables::Grants(const QString &role) {
    return postgres::GrantStatements(Schema(), role);
}
