#include "BenchServerData.h"

#include "Accounts.h"
#include "DataStore.h"
#include "Password.h"
#include "ServerTables.h"
#include "SignInLimit.h"
#include "SqlText.h"
#include "postgres/PgConnection.h"
#include "postgres/ServerSchema.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace {

void WriteServiceFile(const QString &directory, const QString &schema,
                      const QString &user = QStringLiteral("postgres")) {
    QFile file(QDir(directory).filePath(kServerFileName));
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the bench service file");
    file.write(QStringLiteral("[renshi]\nhost=%1\nport=%2\ndbname=%3\nuser=%4\n"
                              "options=-csearch_path=%5\n")
                   .arg(BenchServerHost(), qEnvironmentVariable("RENSHI_TEST_PGPORT", "5432"),
                        qEnvironmentVariable("RENSHI_TEST_PGDATABASE", "renshi_test"), user, schema)
                   .toUtf8());
}

} // namespace

QString BenchServerHost() {
    return qEnvironmentVariable("RENSHI_TEST_PGHOST");
}

void MakeServerTables(const QString &directory, const QString &schema, int people, int levels) {
    WriteServiceFile(directory, schema);
    PgConnection connection;
    connection.Open(QDir(directory).filePath(kServerFileName));
    connection.ExecQuietly("SET client_min_messages = warning"); // no notice of the drop
    connection.Exec("DROP SCHEMA IF EXISTS " + QuotedIdentifier(schema) + " CASCADE");
    connection.Exec("DROP SCHEMA IF EXISTS " + QuotedIdentifier(schema + QStringLiteral("_api")) +
                    " CASCADE");
    for (const QByteArray &statement : postgres::SchemaStatements(schema))
        connection.Exec(statement);
    const QByteArray s = QuotedIdentifier(schema);
    // The same hash string as the files' operators: a sign-in may read it, never match it.
    connection.Exec("INSERT INTO " + s +
                        ".\"人员\" (\"编号\", \"口令\", \"姓名\", \"密级编号\", \"密级名称\") "
                        "SELECT 'E' || lpad(i::text, 7, '0'), "
                        "'$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHRzb21lc2FsdA$"
                        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFG', "
                        "'职员' || i, 'A1', '系统管理员' FROM generate_series(0, $1::int - 1) i",
                    {people});
    connection.Exec("INSERT INTO " + s + ".\"权限\" SELECT 'P' || lpad(i::text, 7, '0'), " +
                        "true, true, true, true, true, true FROM generate_series(0, $1::int - 1) i",
                    {levels});
    // As the server's own autovacuum leaves freshly loaded tables: statistics gathered and
    // the pages marked all-visible, so that the first reads do not pay for the load.
    connection.Exec("VACUUM (ANALYZE) " + s + ".\"人员\"");
    connection.Exec("VACUUM (ANALYZE) " + s + ".\"权限\"");
}

void MakeDeskDirectory(const QString &serverDirectory, const QString &deskDirectory) {
    const QString serviceFile = QDir(serverDirectory).filePath(kServerFileName);
    PgConnection connection;
    connection.Open(serviceFile);
    const QString schema =
        connection.Exec("SELECT (current_schemas(false))[1]").Text(0, 0); // the data set's
    connection.Exec("DO $$ BEGIN CREATE ROLE bench_desk LOGIN; "
                    "EXCEPTION WHEN duplicate_object THEN NULL; END $$");
    const QByteArray s = QuotedIdentifier(schema);
    connection.Exec("INSERT INTO " + s +
                        ".\"人员\" (\"编号\", \"口令\", \"姓名\", \"密级编号\", \"密级名称\") "
                        "SELECT $1::text, $2::text, '测试员', (SELECT \"权限编号\" FROM " +
                        s +
                        ".\"权限\" ORDER BY \"行号\" DESC LIMIT 1), '基准' "
                        "WHERE NOT EXISTS (SELECT FROM " +
                        s + ".\"人员\" WHERE \"编号\" = $1::text)",
                    {kBenchOperator, HashPassword(kBenchPassword)});
    connection.Close();
    ServerTables(serviceFile).Upgrade(QStringLiteral("bench_desk"), QStringLiteral("bench_owner"));
    // The upgrade asks every operator for a new password (the desks could read the
    // hashes): the bench operator signs in straight to the main window all the same. An
    // operator locked by 20 failures stands beside it for the refused sign-in.
    connection.Open(serviceFile);
    connection.Exec("UPDATE " + s + ".\"人员\" SET \"须改口令\" = false WHERE \"编号\" = $1::text",
                    {kBenchOperator});
    connection.Exec("INSERT INTO " + s +
                        ".\"人员\" (\"编号\", \"口令\", \"姓名\", \"失败次数\") "
                        "SELECT $1::text, $2::text, '锁定者', $3::integer WHERE NOT EXISTS "
                        "(SELECT FROM " +
                        s + ".\"人员\" WHERE \"编号\" = $1::text)",
                    {kLockedOperator, HashPassword(kBenchPassword), SignInLimit::LockFailures});
    connection.Close();
    WriteServiceFile(deskDirectory, schema, QStringLiteral("bench_desk"));
}

void DropServerJournal(const QString &serverDirectory) {
    PgConnection connection;
    connection.Open(QDir(serverDirectory).filePath(kServerFileName));
    const QString schema = connection.Exec("SELECT (current_schemas(false))[1]").Text(0, 0);
    connection.Exec("DROP TABLE " + QuotedIdentifier(schema) + ".\"日志\"");
}

void SignInWhereNeeded(const QString &directory) {
    if (!OpenDataStore(directory)->NeedsSignIn())
        return;
    if (SignInAt(directory, kBenchOperator, kBenchPassword).status !=
        SignInOutcome::Status::SignedIn)
        qFatal("the bench operator cannot sign in at %s", qPrintable(directory));
}
