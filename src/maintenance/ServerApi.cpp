#include "ServerApi.h"

#include "Password.h"
#include "SignInLimitFigures.h"
#include "SqlFile.h"
#include "SqlText.h"

#include <QFile>
#include <QRegularExpression>

namespace postgres {

using maintenance::Placeholders;
using maintenance::SchemaPlaceholders;
using maintenance::SqlFileStatements;

namespace {

QByteArray QuotedLiteral(const QString &text) {
    QByteArray bytes = text.toUtf8();
    bytes.replace('\'', "''");
    return '\'' + bytes + '\'';
}

// An operator's live sessions at most: a sign-in beyond them ends the oldest.
constexpr int kSessionsPerOperator = 8;

// The program's own figures: the sign-in limit's (seconds for the waits), the parameters
// of the hashes it makes, the sessions an operator may hold.
Placeholders LimitPlaceholders() {
    using namespace SignInLimitFigures;
    return {{"{FREE_FAILURES}", QByteArray::number(FreeFailures)},
            {"{LOCK_FAILURES}", QByteArray::number(LockFailures)},
            {"{FIRST_WAIT}", QByteArray::number(FirstWaitSeconds)},
            {"{LONGEST_WAIT}", QByteArray::number(LongestWaitSeconds)},
            {"{HASH_MEMORY}", QByteArray::number(NewHashParameters::MemoryKiB)},
            {"{HASH_PASSES}", QByteArray::number(NewHashParameters::Passes)},
            {"{HASH_LANES}", QByteArray::number(NewHashParameters::Lanes)},
            {"{MAX_SESSIONS}", QByteArray::number(kSessionsPerOperator)}};
}

// The statements of the files that make functions in `schema`, each followed by the
// path and the revoke that safe_path.sql gives every function there.
QByteArrayList FunctionFiles(const QStringList &files, const Placeholders &placeholders,
                             const QString &schema) {
    QByteArrayList statements;
    for (const QString &file : files)
        statements << SqlFileStatements(file, placeholders + LimitPlaceholders());
    return statements +
           SqlFileStatements(QStringLiteral("safe_path.sql"), SchemaPlaceholders("SCHEMA", schema));
}

const QStringList kAccountFunctionFiles{QStringLiteral("account_functions.sql")};
const QStringList kApiFunctionFiles{QStringLiteral("api_functions.sql")};

// The names of the functions the files make in the schema `mark` stands for.
QByteArrayList FunctionNames(const QStringList &files, const QByteArray &mark) {
    const QRegularExpression made(QStringLiteral("^CREATE FUNCTION \\{%1\\}\\.\"?([^\"(]+)\"?\\(")
                                      .arg(QString::fromLatin1(mark)),
                                  QRegularExpression::MultilineOption);
    QByteArrayList names;
    for (const QString &name : files) {
        QFile file(QStringLiteral(":/renshi/sql/") + name);
        file.open(QIODevice::ReadOnly);
        for (const auto &found : made.globalMatch(QString::fromUtf8(file.readAll())))
            names << QuotedLiteral(found.captured(1));
    }
    return names;
}

// Runs `action` (format()'s arguments, the function's signature `f` among them) on every
// function of `schema` with one of `names`, whatever its arguments (an earlier version's too).
QByteArray ForEachFunction(const QString &schema, const QByteArrayList &names,
                           const QByteArray &action) {
    return "DO $do$ DECLARE f regprocedure; BEGIN FOR f IN SELECT p.oid FROM pg_proc p "
           "JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = " +
           QuotedLiteral(schema) + " AND p.proname IN (" + names.join(", ") +
           ") LOOP EXECUTE format(" + action + "); END LOOP; END $do$";
}

} // namespace

QByteArrayList LanguageStatements() {
    return {"CREATE EXTENSION IF NOT EXISTS plpython3u"};
}

QByteArray NaclProbeStatement() {
    return "DO LANGUAGE plpython3u $python$\n"
           "try:\n"
           "    import nacl.pwhash\n"
           "    found = 'yes'\n"
           "except ImportError:\n"
           "    found = 'no'\n"
           "plpy.execute(\"SELECT set_config('renshi.nacl', '%s', true)\" % found)\n"
           "$python$";
}

QByteArrayList OwnerRoleStatements(const QString &owner) {
    const QByteArray role = QuotedIdentifier(owner);
    return {
        "DO $do$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = " +
            QuotedLiteral(owner) + ") THEN CREATE ROLE " + role + " NOLOGIN; END IF; END $do$",
        "GRANT pg_read_all_stats TO " + role,
    };
}

QByteArrayList AccountStatements(const QString &accounts) {
    const Placeholders marks = SchemaPlaceholders("A", accounts);
    return SqlFileStatements(QStringLiteral("account_tables.sql"), marks) +
           SqlFileStatements(QStringLiteral("session_indexes.sql"), marks) +
           FunctionFiles(kAccountFunctionFiles, marks, accounts);
}

QByteArrayList RemadeFunctionStatements(const QString &tables, const QString &accounts,
                                        const QString &api, const QString &owner) {
    // What a session keeps for the journal, on sessions an earlier version made.
    QByteArrayList statements{"ALTER TABLE " + QuotedIdentifier(accounts) +
                                  ".\"会话\" ADD COLUMN IF NOT EXISTS \"工号\" text, "
                                  "ADD COLUMN IF NOT EXISTS \"工作站\" text, "
                                  "ADD COLUMN IF NOT EXISTS \"系统用户\" text",
                              "DROP SCHEMA IF EXISTS " + QuotedIdentifier(api) + " CASCADE"};
    statements << SqlFileStatements(QStringLiteral("session_indexes.sql"),
                                    SchemaPlaceholders("A", accounts));
    // Every private function an earlier version made under a name this one makes, with
    // whatever arguments it took then.
    const QByteArrayList names = FunctionNames(kAccountFunctionFiles, "A");
    statements << ForEachFunction(accounts, names, "'DROP FUNCTION %s', f");
    statements << FunctionFiles(kAccountFunctionFiles, SchemaPlaceholders("A", accounts), accounts)
               << ApiStatements(tables, accounts, api);
    statements << ForEachFunction(accounts, names,
                                  "'ALTER FUNCTION %s OWNER TO %I', f, " + QuotedLiteral(owner));
    return statements;
}

QByteArray FunctionsVersionStatement(const QString &accounts) {
    return "INSERT INTO " + QuotedIdentifier(accounts) +
           ".\"设置\" (\"名称\", \"值\") VALUES ('函数版本', '" +
           QByteArray::number(kFunctionsVersion) +
           "') ON CONFLICT (\"名称\") DO UPDATE SET \"值\" = EXCLUDED.\"值\"";
}

QByteArrayList ApiStatements(const QString &tables, const QString &accounts, const QString &api) {
    const Placeholders marks = SchemaPlaceholders("A", accounts) + SchemaPlaceholders("S", tables) +
                               SchemaPlaceholders("API", api);
    return FunctionFiles(kApiFunctionFiles, marks, api);
}

QStringList ApiFunctions() {
    QStringList names;
    for (const ApiFunction &function : kApiFunctions)
        names << QString::fromLatin1(SignatureOf(function));
    return names;
}

QByteArrayList OwnershipStatements(const QStringList &schemas, const QString &owner) {
    QByteArrayList list;
    QByteArrayList statements;
    for (const QString &schema : schemas) {
        list << QuotedLiteral(schema);
        statements << "ALTER SCHEMA " + QuotedIdentifier(schema) + " OWNER TO " +
                          QuotedIdentifier(owner);
    }
    const Placeholders marks =
        Placeholders{{"{SCHEMAS}", list.join(", ")}} + SchemaPlaceholders("OWNER", owner);
    return statements + SqlFileStatements(QStringLiteral("ownership.sql"), marks);
}

QByteArrayList ApiGrantStatements(const QString &api, const QString &role) {
    const QByteArray schema = QuotedIdentifier(api);
    const QByteArray grantee = QuotedIdentifier(role);
    QByteArrayList statements{
        // A temporary table or function is something the workstation role could make.
        "DO $do$ BEGIN EXECUTE format('REVOKE TEMPORARY ON DATABASE %I FROM PUBLIC, %I', "
        "current_database(), " +
            QuotedLiteral(role) + "); END $do$",
        "GRANT USAGE ON SCHEMA " + schema + " TO " + grantee,
        // Desks that share a role could otherwise end or cancel each other's backends.
        "REVOKE EXECUTE ON FUNCTION pg_catalog.pg_terminate_backend(integer, bigint), "
        "pg_catalog.pg_cancel_backend(integer) FROM PUBLIC",
    };
    for (const ApiFunction &function : kApiFunctions)
        statements << "GRANT EXECUTE ON FUNCTION " + SignatureOf(function, schema) + " TO " +
                          grantee;
    return statements;
}

QByteArray CreatableStatement() {
    return "SELECT n.nspname::text FROM pg_namespace n "
           "WHERE has_schema_privilege($1, n.oid, 'CREATE') "
           "UNION ALL SELECT '数据库' WHERE has_database_privilege($1, current_database(), "
           "'CREATE') "
           "UNION ALL SELECT '临时表' WHERE has_database_privilege($1, current_database(), "
           "'TEMPORARY')";
}

} // namespace postgres
