#pragma once

// The server side of the table object tests. With RENSHI_TEST_STORE=server, every data
// directory a test makes names a schema of its own on the throwaway cluster that
// scripts/test starts (RENSHI_TEST_PGHOST, RENSHI_TEST_PGPORT, RENSHI_TEST_PGDATABASE),
// and the fixture's SQL, written for the files, runs there: "rowid" is the hidden row
// number, a new table gets it and the write-counting trigger, as server-init makes them.
//
// With RENSHI_TEST_STORE=api the same schemas belong to an owner role, the test's SQL runs
// as that role, and the service file names a desk role that may only call the server's
// functions: the program then reads and writes through them (FunctionStore). The
// operators sign in through one accounts schema shared by every test schema, so that a
// test's own personnel table holds only the test's rows; the fixture signs its operator
// in once per data directory.

#include "Accounts.h"
#include "DataStore.h"
#include "Password.h"
#include "Schema.h"
#include "ServerApi.h"
#include "SqlText.h"
#include "postgres/ServerSchema.h"
#include "postgres/TableStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstdlib>
#include <libpq-fe.h>
#include <unistd.h>

namespace fixture {

// Through the server's functions (RENSHI_TEST_STORE=api).
inline bool OnApi() {
    return qEnvironmentVariable("RENSHI_TEST_STORE") == QLatin1String("api");
}

// On the test cluster, directly or through the functions.
inline bool OnServer() {
    return OnApi() || qEnvironmentVariable("RENSHI_TEST_STORE") == QLatin1String("server");
}

namespace server {

// Tests of the server run only where scripts/test started a cluster; elsewhere the
// test program ends as skipped (CTest's SKIP_RETURN_CODE).
constexpr int kSkipped = 77;

inline QString Host() {
    return qEnvironmentVariable("RENSHI_TEST_PGHOST");
}
inline QString Port() {
    return qEnvironmentVariable("RENSHI_TEST_PGPORT", QStringLiteral("5432"));
}
inline QString Database() {
    return qEnvironmentVariable("RENSHI_TEST_PGDATABASE", QStringLiteral("renshi_test"));
}

inline PGconn *Connect() {
    if (Host().isEmpty()) {
        std::fputs("no test cluster (RENSHI_TEST_PGHOST): skipped\n", stderr);
        std::exit(kSkipped);
    }
    const QByteArray host = Host().toUtf8(), port = Port().toUtf8(), db = Database().toUtf8();
    const char *keys[] = {"host", "port", "dbname", "user", "client_encoding", nullptr};
    const char *values[] = {host.constData(), port.constData(), db.constData(),
                            "postgres",       "UTF8",           nullptr};
    PGconn *conn = PQconnectdbParams(keys, values, 0);
    if (PQstatus(conn) != CONNECTION_OK)
        qFatal("fixture cannot reach the test cluster: %s", PQerrorMessage(conn));
    return conn;
}

inline void Run(PGconn *conn, const QByteArray &sql) {
    PGresult *result = PQexec(conn, sql.constData());
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        qFatal("fixture SQL failed: %s\n%s", PQresultErrorMessage(result), sql.constData());
    PQclear(result);
}

// The roles and the accounts schema of the function store's tests, unique to them.
namespace api {
inline const QString kOwner = QStringLiteral("renshi_test_owner");
inline const QString kDesk = QStringLiteral("renshi_test_desk");
inline const QString kAccounts = QStringLiteral("renshi_test_accounts");
// The operator the fixture signs in, with the right of system maintenance.
inline const QString kOperator = QStringLiteral("tester");
inline const QString kOperatorName = QStringLiteral("测试员");
inline const QString kPassword = QStringLiteral("Prüf-口令 1");
inline const QString kLevel = QStringLiteral("T9");

// The roles, the language of the password check and the accounts schema, made once per
// cluster (the test programs share them); each a no-op when there already.
inline void EnsureAccounts(PGconn *conn) {
    static bool done = false;
    if (done)
        return;
    Run(conn, "SELECT pg_advisory_lock(72460)");
    for (const QByteArray &statement : postgres::OwnerRoleStatements(kOwner))
        Run(conn, statement);
    Run(conn, "DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '" + kDesk.toUtf8() +
                  "') THEN CREATE ROLE " + QuotedIdentifier(kDesk) + " LOGIN; END IF; END $$");
    for (const QByteArray &statement : postgres::LanguageStatements())
        Run(conn, statement);
    PGresult *found = PQexec(conn, "SELECT to_regnamespace('" + kAccounts.toUtf8() + "')");
    const bool made = PQgetisnull(found, 0, 0) == 0;
    PQclear(found);
    if (!made) {
        Run(conn, "BEGIN");
        Run(conn, "CREATE SCHEMA " + QuotedIdentifier(kAccounts));
        for (const QByteArray &statement : postgres::WriteCounterStatements(kAccounts))
            Run(conn, statement);
        for (const TableDef &def : AllTables())
            for (const QByteArray &statement : postgres::TableStatements(kAccounts, def))
                Run(conn, statement);
        for (const QByteArray &statement : postgres::AccountStatements(kAccounts))
            Run(conn, statement);
        const QByteArray a = QuotedIdentifier(kAccounts);
        Run(conn, "INSERT INTO " + a +
                      ".\"人员\" (\"编号\", \"口令\", \"姓名\", \"密级编号\", "
                      "\"密级名称\") VALUES ('" +
                      kOperator.toUtf8() + "', '" + HashPassword(kPassword).toUtf8() + "', '" +
                      kOperatorName.toUtf8() + "', '" + kLevel.toUtf8() + "', '测试')");
        Run(conn, "INSERT INTO " + a + ".\"权限\" (\"权限编号\", \"系统维护\") VALUES ('" +
                      kLevel.toUtf8() + "', true)");
        for (const QByteArray &statement : postgres::OwnershipStatements({kAccounts}, kOwner))
            Run(conn, statement);
        Run(conn, "COMMIT");
    }
    Run(conn, "SELECT pg_advisory_unlock(72460)");
    done = true;
}

// The API of `schema`, made as server-init makes it, owned by the owner role and
// granted to the desk role.
inline void MakeApi(PGconn *conn, const QString &schema) {
    EnsureAccounts(conn);
    const QString api = postgres::ApiSchemaOf(schema);
    for (const QByteArray &statement : postgres::ApiStatements(schema, kAccounts, api))
        Run(conn, statement);
    for (const QByteArray &statement : postgres::OwnershipStatements({schema, api}, kOwner))
        Run(conn, statement);
    for (const QByteArray &statement : postgres::ApiGrantStatements(api, kDesk))
        Run(conn, statement);
}
} // namespace api

// The data directory's schema; made, with its service file, on first use.
inline QString SchemaOf(const QString &directory) {
    static QHash<QString, QString> schemas;
    static int made = 0;
    const QString key = QDir(directory).absolutePath();
    auto it = schemas.find(key);
    if (it != schemas.end())
        return *it;
    const QString schema = QStringLiteral("t%1_%2").arg(getpid()).arg(++made);
    PGconn *conn = Connect();
    Run(conn, "CREATE SCHEMA " + QuotedIdentifier(schema));
    for (const QByteArray &statement : postgres::WriteCounterStatements(schema))
        Run(conn, statement);
    if (OnApi())
        api::MakeApi(conn, schema);
    PQfinish(conn);
    QFile file(QDir(key).filePath(kServerFileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("fixture cannot write the service file");
    file.write(QStringLiteral("[renshi]\nhost=%1\nport=%2\ndbname=%3\nuser=%4\n"
                              "options=-csearch_path=%5\n")
                   .arg(Host(), Port(), Database(),
                        OnApi() ? api::kDesk : QStringLiteral("postgres"), schema)
                   .toUtf8());
    file.close();
    schemas.insert(key, schema);
    if (OnApi() &&
        SignInAt(key, api::kOperator, api::kPassword).status != SignInOutcome::Status::SignedIn)
        qFatal("fixture cannot sign its operator in");
    return schema;
}

// SQL written for the table files, as the server takes it (new tables get their row
// number afterwards, in CountWrites).
inline QByteArray ForServer(const QString &sql) {
    QString s = sql;
    static const QRegularExpression rowid(QStringLiteral("\\browid\\b"));
    s.replace(rowid, QStringLiteral("\"行号\""));
    static const QRegularExpression nocase(QStringLiteral("\\((\\S+) COLLATE NOCASE\\)"));
    s.replace(nocase, QStringLiteral("(lower(\\1::text COLLATE \"C\"))"));
    return s.toUtf8();
}

// Tables the fixture made get the row number and the counting trigger that server-init
// gives its own.
inline void CountWrites(PGconn *conn, const QString &schema) {
    Run(conn,
        "DO $$ DECLARE t text; BEGIN FOR t IN SELECT c.relname FROM pg_class c JOIN "
        "pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() AND "
        "c.relkind = 'r' AND c.relname <> '" +
            postgres::kWriteCountTable.toUtf8() +
            "' AND NOT EXISTS (SELECT 1 FROM pg_trigger g WHERE g.tgrelid = c.oid) LOOP "
            "IF NOT EXISTS (SELECT 1 FROM pg_attribute a WHERE a.attrelid = "
            "quote_ident(t)::regclass AND "
            "a.attname = '行号') THEN EXECUTE format('ALTER TABLE %I ADD COLUMN \"行号\" "
            "bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY', t); END IF; "
            "EXECUTE format('CREATE TRIGGER \"记下插入\" AFTER INSERT ON %1$I REFERENCING "
            "NEW TABLE AS \"新行\" FOR EACH STATEMENT EXECUTE FUNCTION \"记下变更\"(''行数''); "
            "CREATE TRIGGER \"记下删除\" AFTER DELETE ON %1$I REFERENCING OLD TABLE AS "
            "\"旧行\" FOR EACH STATEMENT EXECUTE FUNCTION \"记下变更\"(''行数''); "
            "CREATE TRIGGER \"记下变更\" AFTER UPDATE OR TRUNCATE ON %1$I FOR EACH "
            "STATEMENT EXECUTE FUNCTION \"记下变更\"(''行数'')', t); "
            "END LOOP; END $$");
    Q_UNUSED(schema);
}

inline PGconn *ConnectTo(const QString &directory) {
    const QString schema = SchemaOf(directory);
    PGconn *conn = Connect();
    Run(conn, "SET search_path TO " + QuotedIdentifier(schema));
    // What the test makes belongs to the owner of the tables, as server-init's tables do.
    if (OnApi())
        Run(conn, "SET ROLE " + QuotedIdentifier(api::kOwner));
    return conn;
}

inline void Exec(const QString &path, const QString &sql) {
    const QString directory = QFileInfo(path).absolutePath();
    PGconn *conn = ConnectTo(directory);
    Run(conn, ForServer(sql));
    CountWrites(conn, SchemaOf(directory));
    PQfinish(conn);
}

// As fixture::Column: flags read "1"/"0" as the files store them.
inline QStringList Column(const QString &path, const QString &sql) {
    PGconn *conn = ConnectTo(QFileInfo(path).absolutePath());
    PGresult *result = PQexec(conn, ForServer(sql).constData());
    if (PQresultStatus(result) != PGRES_TUPLES_OK)
        qFatal("fixture query failed: %s", PQresultErrorMessage(result));
    const bool flag = PQftype(result, 0) == 16; // boolean
    QStringList values;
    for (int i = 0; i < PQntuples(result); ++i) {
        const QString value = QString::fromUtf8(PQgetvalue(result, i, 0));
        if (PQgetisnull(result, i, 0))
            values << QStringLiteral("<null>");
        else if (flag)
            values << (value == QLatin1String("t") ? QStringLiteral("1") : QStringLiteral("0"));
        else
            values << value;
    }
    PQclear(result);
    PQfinish(conn);
    return values;
}

inline void CreateTable(const QString &directory, const TableDef &def) {
    PGconn *conn = ConnectTo(directory);
    for (const QByteArray &statement : postgres::TableStatements(SchemaOf(directory), def))
        Run(conn, statement);
    PQfinish(conn);
}

} // namespace server
} // namespace fixture
