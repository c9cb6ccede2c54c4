#include "ServerTables.h"

#include "Exceptions.h"
#include "Journal.h"
#include "ServerApi.h"
#include "SqlText.h"
#include "postgres/PgConnection.h"
#include "postgres/ServerSchema.h"
#include "postgres/TableStore.h"

namespace {
// Said when a check refuses before or inside the transaction.
const QString kNothingMade = QStringLiteral("什么也没有建");
} // namespace

struct ServerTables::State {
    PgConnection connection;
    QString schema; // found at the first use

    [[noreturn]] void Refuse(const QString &reason) const {
        throw EDatabaseError(
            QStringLiteral("%1：%2；%3").arg(connection.Server().Shown(), reason, kNothingMade));
    }
    bool Yes(const QByteArray &sql, const QVector<QVariant> &parameters = {}) {
        return connection.Exec(sql, parameters).Text(0, 0) == QLatin1String("t");
    }

    // What must hold before anything is made: the roles as the functions need them, a
    // superuser to make them, and the server's PL/Python.
    void CheckRoles(const QString &workstation, const QString &owner) {
        if (!Yes("SELECT rolsuper FROM pg_roles WHERE rolname = current_user"))
            Refuse(QStringLiteral("要以超级用户连接服务器（建 PL/Python 函数须如此）"));
        const PgResult desk =
            connection.Exec("SELECT rolsuper FROM pg_roles WHERE rolname = $1", {workstation});
        if (desk.Rows() == 0)
            Refuse(QStringLiteral("没有工作站的角色 %1，请先建好它（CREATE ROLE %1 LOGIN …）")
                       .arg(workstation));
        if (desk.Text(0, 0) == QLatin1String("t"))
            Refuse(QStringLiteral("工作站的角色 %1 是超级用户，什么都能做").arg(workstation));
        if (workstation == owner ||
            Yes("SELECT CASE WHEN EXISTS (SELECT FROM pg_roles WHERE rolname = $2) "
                "THEN pg_has_role($1, $2, 'USAGE') ELSE false END",
                {workstation, owner}))
            Refuse(QStringLiteral("工作站的角色 %1 有表的属主 %2 的权限").arg(workstation, owner));
        if (!Yes("SELECT EXISTS (SELECT FROM pg_available_extensions WHERE name = 'plpython3u')"))
            Refuse(QStringLiteral("服务器上没有 PL/Python；请在服务器上安装 "
                                  "postgresql-plpython3-15"));
    }

    void Run(const QByteArrayList &statements) {
        for (const QByteArray &statement : statements)
            connection.Exec(statement);
    }

    // Inside the transaction: the language, and libsodium for it.
    void MakeLanguage() {
        Run(postgres::LanguageStatements());
        connection.Exec(postgres::NaclProbeStatement());
        if (connection.Exec("SELECT current_setting('renshi.nacl')").Text(0, 0) !=
            QLatin1String("yes"))
            Refuse(QStringLiteral("服务器的 PL/Python 找不到 nacl；请在服务器上安装 python3-nacl"));
    }

    // The accounts, the functions, the owner and the grants, on tables made already.
    void MakeFunctions(const QString &workstation, const QString &owner) {
        const QString api = postgres::ApiSchemaOf(schema);
        Run(postgres::OwnerRoleStatements(owner));
        Run(postgres::AccountStatements(schema));
        Run(postgres::ApiStatements(schema, schema, api));
        Run(postgres::OwnershipStatements({schema, api}, owner));
        Run(postgres::ApiGrantStatements(api, workstation));
        connection.Exec(postgres::FunctionsVersionStatement(schema));
        const PgResult creatable = connection.Exec(postgres::CreatableStatement(), {workstation});
        QStringList places;
        for (int i = 0; i < creatable.Rows(); ++i)
            places << creatable.Text(i, 0);
        if (!places.isEmpty())
            Refuse(QStringLiteral("工作站的角色 %1 仍能在 %2 中建对象；请先收回（REVOKE CREATE …）")
                       .arg(workstation, places.join(QStringLiteral("、"))));
    }

    // The version of the functions the settings record; 0 for an earlier version's.
    int FunctionsVersion() {
        const PgResult found = connection.Exec("SELECT \"值\" FROM " +
                                               postgres::Qualified(schema, QStringLiteral("设置")) +
                                               " WHERE \"名称\" = '函数版本'");
        return found.Rows() > 0 ? found.Text(0, 0).toInt() : 0;
    }

    // The owner of the functions' schema, and so of the tables.
    QString ApiOwner() {
        return connection
            .Exec("SELECT pg_get_userbyid(nspowner) FROM pg_namespace WHERE nspname = $1",
                  {postgres::ApiSchemaOf(schema)})
            .Text(0, 0);
    }

    bool HasJournal() {
        return Yes("SELECT to_regclass($1) IS NOT NULL",
                   {QString::fromUtf8(postgres::Qualified(schema, JournalTable().stem))});
    }

    // Inside the transaction: the functions made anew as this version has them, owned as
    // before and granted to the roles that could call them before.
    void RemakeFunctions() {
        const QString api = postgres::ApiSchemaOf(schema);
        const PgResult callers =
            connection.Exec("SELECT DISTINCT pg_get_userbyid(g.grantee) FROM pg_namespace n, "
                            "aclexplode(n.nspacl) g WHERE n.nspname = $1 AND "
                            "g.privilege_type = 'USAGE' AND g.grantee <> n.nspowner",
                            {api});
        const QString ownerRole = ApiOwner();
        Run(postgres::RemadeFunctionStatements(schema, schema, api, ownerRole));
        Run(postgres::OwnershipStatements({api}, ownerRole));
        for (int i = 0; i < callers.Rows(); ++i)
            Run(postgres::ApiGrantStatements(api, callers.Text(i, 0)));
        connection.Exec(postgres::FunctionsVersionStatement(schema));
    }

    // Inside the transaction: the write-counting trigger function as this version has it,
    // where the counter keeps the row counts it writes (a counter of an earlier version,
    // without them, keeps the function that version made for it).
    void RemakeCountingFunction() {
        if (Yes("SELECT EXISTS (SELECT FROM pg_attribute WHERE attrelid = to_regclass($1) AND "
                "attname = '行数' AND NOT attisdropped)",
                {QString::fromUtf8(postgres::Qualified(schema, postgres::kWriteCountTable))}))
            connection.Exec(postgres::CountingFunctionStatement(schema));
    }

    // Inside the transaction: the account state's columns the personnel table lacks.
    void AddAccountState() {
        Run(postgres::AddColumnStatements(schema, PersonnelTable(), AccountStateColumns()));
    }

    // Whether the settings record that the workstations could once read the hashes.
    bool HashesWereReadable() {
        const QByteArray settings = postgres::Qualified(schema, QStringLiteral("设置"));
        return Yes("SELECT to_regclass($1) IS NOT NULL", {QString::fromUtf8(settings)}) &&
               Yes("SELECT EXISTS (SELECT FROM " + settings +
                   " WHERE \"名称\" = '口令曾可读' AND \"值\" = 'true')");
    }

    // Every operator with a password must choose a new one at the next sign-in: the
    // stored hash may have been read. Returns how many.
    qint64 AskForNewPasswords() {
        const QByteArray people = postgres::Qualified(schema, PersonnelTable().stem);
        return connection
            .Exec("WITH asked AS (UPDATE " + people + " SET " + QuotedIdentifier(Col::MustChange) +
                  " = true WHERE coalesce(" + QuotedIdentifier(Col::Password) +
                  "::text, '') <> '' RETURNING 1) SELECT count(*) FROM asked")
            .Integer(0, 0);
    }

    template <typename Make> void InOneTransaction(Make make) {
        connection.Exec("BEGIN");
        try {
            // The notices of IF NOT EXISTS and CASCADE are no news to the administrator.
            connection.Exec("SET LOCAL client_min_messages TO warning");
            make();
            connection.Exec("COMMIT");
        } catch (...) {
            connection.ExecQuietly("ROLLBACK");
            throw;
        }
    }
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

QString ServerTables::ApiSchema() {
    return postgres::ApiSchemaOf(Schema());
}

QStringList ServerTables::Existing() {
    return postgres::ExistingTables(state_->connection, Schema());
}

bool ServerTables::HasApi() {
    return state_->Yes("SELECT EXISTS (SELECT FROM pg_namespace WHERE nspname = $1)",
                       {ApiSchema()});
}

void ServerTables::Create(const QString &workstationRole, const QString &ownerRole) {
    const QString schema = Schema();
    state_->CheckRoles(workstationRole, ownerRole);
    if (HasApi())
        state_->Refuse(QStringLiteral("已有模式 %1").arg(ApiSchema()));
    QByteArrayList statements = postgres::SchemaStatements(schema);
    // The schema may be there already, made by the database's owner for the tables.
    statements.first() = "CREATE SCHEMA IF NOT EXISTS " + QuotedIdentifier(schema);
    statements += postgres::JournalStatements(schema);
    state_->InOneTransaction([&] {
        state_->MakeLanguage();
        state_->Run(statements);
        state_->MakeFunctions(workstationRole, ownerRole);
    });
}

ServerTables::Upgraded ServerTables::Upgrade(const QString &workstationRole,
                                             const QString &ownerRole) {
    const QString schema = Schema();
    Upgraded upgraded;
    if (HasApi()) {
        if (!Existing().contains(PersonnelTable().stem))
            state_->Refuse(QStringLiteral("模式 %1 中没有 %2").arg(schema, PersonnelTable().stem));
        upgraded.columnsAdded = postgres::MissingColumns(state_->connection, schema,
                                                         PersonnelTable(), AccountStateColumns());
        upgraded.functionsRemade = state_->FunctionsVersion() < postgres::kFunctionsVersion;
        upgraded.journalAdded = !state_->HasJournal();
        if (upgraded.columnsAdded.isEmpty() && !upgraded.functionsRemade && !upgraded.journalAdded)
            state_->Refuse(QStringLiteral("已有模式 %1：这台服务器已经升级过").arg(ApiSchema()));
        state_->InOneTransaction([&] {
            // The functions read and write the account state's columns.
            state_->AddAccountState();
            if (upgraded.journalAdded) {
                state_->Run(postgres::JournalStatements(schema));
                state_->Run(postgres::JournalOwnershipStatements(schema, state_->ApiOwner()));
            }
            if (upgraded.functionsRemade) {
                state_->MakeLanguage();
                state_->RemakeCountingFunction();
                state_->RemakeFunctions();
            }
            if (upgraded.columnsAdded.contains(Col::MustChange) && state_->HashesWereReadable())
                upgraded.mustChange = state_->AskForNewPasswords();
        });
        return upgraded;
    }
    state_->CheckRoles(workstationRole, ownerRole);
    const QStringList existing = Existing();
    QStringList missing;
    for (const TableDef &def : AllTables()) {
        if (!existing.contains(def.stem))
            missing << def.stem;
    }
    if (!existing.contains(postgres::kWriteCountTable))
        missing << postgres::kWriteCountTable;
    if (!missing.isEmpty())
        state_->Refuse(QStringLiteral("模式 %1 中没有 %2；新服务器请用 server-init")
                           .arg(schema, missing.join(QStringLiteral("、"))));
    upgraded.columnsAdded = postgres::MissingColumns(state_->connection, schema, PersonnelTable(),
                                                     AccountStateColumns());
    upgraded.journalAdded = !state_->HasJournal();
    state_->InOneTransaction([&] {
        state_->MakeLanguage();
        state_->AddAccountState();
        state_->RemakeCountingFunction();
        // Handed to the owner with the rest of the schema.
        if (upgraded.journalAdded)
            state_->Run(postgres::JournalStatements(schema));
        state_->MakeFunctions(workstationRole, ownerRole);
        // The workstations could read every stored hash until now.
        state_->connection.Exec("INSERT INTO " +
                                postgres::Qualified(schema, QStringLiteral("设置")) +
                                " (\"名称\", \"值\") VALUES ('口令曾可读', 'true')");
        upgraded.mustChange = state_->AskForNewPasswords();
    });
    upgraded.functionsMade = true;
    return upgraded;
}

QString ServerTables::AddDesk(const QString &role, const std::optional<QByteArray> &password) {
    PgConnection &connection = state_->connection;
    const QString schema = Schema();
    const QString api = postgres::ApiSchemaOf(schema);
    const PgResult groups =
        connection.Exec("SELECT DISTINCT pg_get_userbyid(g.grantee) FROM pg_namespace n, "
                        "aclexplode(n.nspacl) g WHERE n.nspname = $1 AND "
                        "g.privilege_type = 'USAGE' AND g.grantee <> n.nspowner",
                        {api});
    if (groups.Rows() != 1)
        state_->Refuse(groups.Rows() == 0
                           ? QStringLiteral("模式 %1 中没有工作站调用的函数；请先运行 "
                                            "renshi-admin server-init 或 upgrade")
                                 .arg(api)
                           : QStringLiteral("模式 %1 的函数授予了不止一个角色").arg(api));
    const QString group = groups.Text(0, 0);
    if (state_->Yes("SELECT EXISTS (SELECT FROM pg_roles WHERE rolname = $1)", {role}))
        state_->Refuse(QStringLiteral("角色 %1 已经存在").arg(role));
    connection.Exec("BEGIN");
    try {
        QByteArray statement =
            "CREATE ROLE " + QuotedIdentifier(role) + " LOGIN IN ROLE " + QuotedIdentifier(group);
        if (password) {
            QByteArray verifier = connection.PasswordVerifier(role, *password);
            verifier.replace('\'', "''");
            statement += " PASSWORD '" + verifier + '\'';
        }
        connection.Exec(statement);
        const PgResult creatable = connection.Exec(postgres::CreatableStatement(), {role});
        if (creatable.Rows() > 0)
            state_->Refuse(QStringLiteral("新角色 %1 能在 %2 中建对象；请先收回（REVOKE CREATE …）")
                               .arg(role, creatable.Text(0, 0)));
        connection.Exec("COMMIT");
    } catch (...) {
        connection.ExecQuietly("ROLLBACK");
        throw;
    }
    return group;
}
