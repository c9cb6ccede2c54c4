#pragma once

// A plain libpq connection to the test cluster (RENSHI_TEST_PG*) as any role, for the tests
// that attack or inspect the server's functions from outside the program.

#include "SqlText.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <optional>

namespace cluster {

constexpr int kSkipped = 77;

inline QString Env(const char *name, const char *fallback = "") {
    return qEnvironmentVariable(name, QString::fromLatin1(fallback));
}

// `stem` made unique to this test process.
inline QString Unique(const char *stem) {
    return QStringLiteral("%1_%2").arg(QLatin1String(stem)).arg(QCoreApplication::applicationPid());
}

// A service file's text naming the test cluster as the superuser, with `schema` first on
// the search path.
inline QByteArray ServiceFileText(const QString &schema) {
    return QStringLiteral("[renshi]\nhost=%1\nport=%2\ndbname=%3\nuser=postgres\n"
                          "options=-csearch_path=%4\n")
        .arg(Env("RENSHI_TEST_PGHOST"), Env("RENSHI_TEST_PGPORT", "5432"),
             Env("RENSHI_TEST_PGDATABASE", "renshi_test"), schema)
        .toUtf8();
}

// Ends the test program as skipped where no test cluster was started.
inline void SkipWithoutCluster() {
    if (Env("RENSHI_TEST_PGHOST").isEmpty()) {
        std::fputs("no test cluster (RENSHI_TEST_PGHOST): skipped\n", stderr);
        std::exit(kSkipped);
    }
}

// Writes ServiceFileText(schema) to `path`; `path`.
inline QString WriteServiceFile(const QString &path, const QString &schema) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the service file");
    file.write(ServiceFileText(schema));
    return path;
}

// What a statement gave: its SQLSTATE ("" when it succeeded) and its first row, NULL as
// "<null>".
struct Answer {
    QByteArray state;
    QStringList row;
    QString message;
};

// One connection to the test cluster as `user`.
class Connection {
public:
    explicit Connection(const QString &user) {
        const QByteArray host = Env("RENSHI_TEST_PGHOST").toUtf8(),
                         port = Env("RENSHI_TEST_PGPORT", "5432").toUtf8(),
                         db = Env("RENSHI_TEST_PGDATABASE", "renshi_test").toUtf8(),
                         role = user.toUtf8();
        const char *keys[] = {"host", "port", "dbname", "user", "client_encoding", nullptr};
        const char *values[] = {host.constData(), port.constData(), db.constData(),
                                role.constData(), "UTF8",           nullptr};
        conn_ = PQconnectdbParams(keys, values, 0);
        if (PQstatus(conn_) != CONNECTION_OK)
            qFatal("cannot reach the test cluster as %s: %s", role.constData(),
                   PQerrorMessage(conn_));
        // The cleanup's cascades and skips are no news.
        PQsetNoticeProcessor(
            conn_, [](void *, const char *) {}, nullptr);
    }
    ~Connection() { PQfinish(conn_); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    Answer Exec(const QByteArray &sql, const QList<std::optional<QByteArray>> &parameters = {}) {
        QList<const char *> values;
        for (const auto &parameter : parameters)
            values << (parameter ? parameter->constData() : nullptr);
        PGresult *result = PQexecParams(conn_, sql.constData(), int(values.size()), nullptr,
                                        values.constData(), nullptr, nullptr, 0);
        Answer answer;
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            answer.state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
            answer.message = QString::fromUtf8(PQresultErrorMessage(result));
        } else if (PQntuples(result) > 0) {
            for (int i = 0; i < PQnfields(result); ++i)
                answer.row << (PQgetisnull(result, 0, i)
                                   ? QStringLiteral("<null>")
                                   : QString::fromUtf8(PQgetvalue(result, 0, i)));
        }
        PQclear(result);
        return answer;
    }
    // Fails the test when the statement fails.
    Answer Must(const QByteArray &sql, const QList<std::optional<QByteArray>> &parameters = {}) {
        const Answer answer = Exec(sql, parameters);
        if (!answer.state.isEmpty())
            qFatal("SQL failed: %s\n%s", qPrintable(answer.message), sql.constData());
        return answer;
    }

private:
    PGconn *conn_ = nullptr;
};

// Drops `schemas` and those of `roles` that are there, with all they own.
inline void DropAll(Connection &admin, const QStringList &schemas, const QStringList &roles) {
    for (const QString &schema : schemas)
        admin.Exec("DROP SCHEMA IF EXISTS " + QuotedIdentifier(schema) + " CASCADE");
    for (const QString &role : roles) {
        if (admin.Must("SELECT count(*) FROM pg_roles WHERE rolname = $1", {role.toUtf8()})
                .row.value(0) == QLatin1String("1")) {
            admin.Must("DROP OWNED BY " + QuotedIdentifier(role));
            admin.Must("DROP ROLE " + QuotedIdentifier(role));
        }
    }
}

} // namespace cluster
