#include "PgConnection.h"

#include "Exceptions.h"
#include "Journal.h"
#include "ServiceFile.h"

#include <QFileInfo>
#include <QMultiHash>
#include <libpq-fe.h>

namespace {
constexpr const char *kConnectTimeoutSeconds = "10";
constexpr int kIdlePerServiceFile = 4;

// Connections of closed table objects, kept for the next Open: the main window closes
// and opens its permission table at every activation, and a new connection (with its
// login) would cost more than the rest of that step.
struct IdleConnections {
    QMultiHash<QString, PGconn *> byServiceFile;
    ~IdleConnections() {
        for (PGconn *conn : std::as_const(byServiceFile))
            PQfinish(conn);
    }
    PGconn *Take(const QString &serviceFile) {
        while (byServiceFile.contains(serviceFile)) {
            PGconn *conn = byServiceFile.take(serviceFile);
            // A connection the server ended meanwhile reads as closed here.
            if (PQconsumeInput(conn) == 1 && PQstatus(conn) == CONNECTION_OK)
                return conn;
            PQfinish(conn);
        }
        return nullptr;
    }
    // After one connection was found lost: the kept ones went with the same server.
    void Drop(const QString &serviceFile) {
        for (PGconn *conn : byServiceFile.values(serviceFile))
            PQfinish(conn);
        byServiceFile.remove(serviceFile);
    }
    void Keep(const QString &serviceFile, PGconn *conn) {
        if (PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) == PQTRANS_IDLE &&
            byServiceFile.count(serviceFile) < kIdlePerServiceFile)
            byServiceFile.insert(serviceFile, conn);
        else
            PQfinish(conn);
    }
};

IdleConnections &Idle() {
    static IdleConnections idle;
    return idle;
}

ServerName NameOf(PGconn *conn) {
    return ServerName{QString::fromUtf8(PQhost(conn)), QString::fromUtf8(PQport(conn)),
                      QString::fromUtf8(PQdb(conn))};
}

QString Option(PGconn *conn, const char *keyword) {
    PQconninfoOption *options = PQconninfo(conn);
    QString value;
    for (PQconninfoOption *o = options; o != nullptr && o->keyword != nullptr; ++o) {
        if (qstrcmp(o->keyword, keyword) == 0 && o->val != nullptr)
            value = QString::fromUtf8(o->val);
    }
    PQconninfoFree(options);
    return value;
}

// Whether a statement failed because the connection is gone: libpq may report the
// server's farewell (admin shutdown, class 57P) before it notices the closed socket.
bool Lost(PGconn *conn, PGresult *result) {
    if (result == nullptr || PQstatus(conn) != CONNECTION_OK)
        return true;
    const char *state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    const QByteArray code(state ? state : "");
    return code.startsWith("57P") || code.startsWith("08");
}

// The one message for a connection that failed, from libpq's (English) reason.
QString ConnectFailure(PGconn *conn, const QString &serviceFile) {
    const QByteArray reason = PQerrorMessage(conn);
    if (reason.contains("definition of service") || reason.contains("service file"))
        return ServerMessage::NoService(serviceFile);
    const ServerName server = NameOf(conn);
    if (reason.contains("password") || reason.contains("authentication failed") ||
        reason.contains("pg_hba.conf") ||
        (reason.contains("role \"") && reason.contains("does not exist")))
        return ServerMessage::LoginRefused(server, QString::fromUtf8(PQuser(conn)));
    if (reason.contains("database \"") && reason.contains("does not exist"))
        return ServerMessage::NoDatabase(server);
    if (reason.contains("could not connect") || reason.contains("could not translate host") ||
        reason.contains("timeout expired") || reason.contains("Connection refused"))
        return ServerMessage::Unreachable(server);
    // Anything else the server said, passed on: libpq's reasons never hold the password.
    return ServerMessage::Refused(server, QString::fromUtf8(reason).trimmed());
}
} // namespace

PgResult::PgResult(pg_result *result) : result_(result, PQclear) {}

int PgResult::Rows() const {
    return PQntuples(result_.get());
}

int PgResult::Columns() const {
    return PQnfields(result_.get());
}

bool PgResult::IsNull(int row, int column) const {
    return PQgetisnull(result_.get(), row, column) != 0;
}

QString PgResult::Text(int row, int column) const {
    return QString::fromUtf8(PQgetvalue(result_.get(), row, column),
                             PQgetlength(result_.get(), row, column));
}

qint64 PgResult::Integer(int row, int column) const {
    return QByteArray(PQgetvalue(result_.get(), row, column)).toLongLong();
}

std::vector<qint64> PgResult::Integers(int column) const {
    std::vector<qint64> values;
    values.reserve(static_cast<size_t>(Rows()));
    for (int i = 0; i < Rows(); ++i)
        values.push_back(Integer(i, column));
    return values;
}

qint64 PgResult::Changed() const {
    return QByteArray(PQcmdTuples(result_.get())).toLongLong();
}

PgConnection::~PgConnection() {
    Close();
}

void PgConnection::Open(const QString &serviceFile) {
    Close();
    serviceFile_ = serviceFile;
    Connect();
}

void PgConnection::Close() {
    if (conn_ != nullptr)
        Idle().Keep(idleKey_, conn_);
    conn_ = nullptr;
}

void PgConnection::Connect() {
    Close();
    ServiceFile::Check(serviceFile_);
    // A service file changed since a connection was made does not get that connection.
    const QFileInfo info(serviceFile_);
    idleKey_ = serviceFile_ + QLatin1Char('|') +
               QString::number(info.lastModified().toMSecsSinceEpoch()) + QLatin1Char('|') +
               QString::number(info.size());
    if (PGconn *idle = Idle().Take(idleKey_)) {
        conn_ = idle;
        server_ = NameOf(idle);
        ++generation_;
        return;
    }
    ServiceFile::Use(serviceFile_);
    const char *keywords[] = {"service", "client_encoding", "connect_timeout",
                              "fallback_application_name", nullptr};
    const char *values[] = {ServiceFile::kService, "UTF8", kConnectTimeoutSeconds, "renshi",
                            nullptr};
    PGconn *conn = PQconnectdbParams(keywords, values, 0);
    if (conn == nullptr)
        throw EDatabaseError(ServerMessage::Unreachable(ServerName{}));
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString message = ConnectFailure(conn, serviceFile_);
        PQfinish(conn);
        throw EDatabaseError(message);
    }
    conn_ = conn;
    server_ = NameOf(conn);
    ++generation_;
    // The service's own settings win; without them, the schema renshi and a bound on
    // how long one statement may wait (a row locked by a hung workstation).
    const QString options = Option(conn, "options");
    if (!options.contains(QLatin1String("search_path")))
        ExecQuietly("SET search_path TO renshi");
    if (!options.contains(QLatin1String("statement_timeout")))
        ExecQuietly("SET statement_timeout TO 30000");
}

void PgConnection::EnsureConnected() {
    if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) {
        // A lost connection is never kept for reuse.
        if (conn_ != nullptr)
            PQfinish(conn_);
        conn_ = nullptr;
        Connect();
    }
}

PgResult PgConnection::Exec(const QByteArray &sql, const QVector<QVariant> &parameters) {
    EnsureConnected();
    QVector<QByteArray> texts(parameters.size());
    QVector<const char *> pointers(parameters.size(), nullptr);
    for (int i = 0; i < parameters.size(); ++i) {
        const QVariant &value = parameters[i];
        if (value.isNull())
            continue;
        if (value.typeId() == QMetaType::Bool)
            texts[i] = value.toBool() ? "t" : "f";
        else
            texts[i] = value.toString().toUtf8();
        pointers[i] = texts[i].constData();
    }
    const auto run = [&] {
        return PQexecParams(conn_, sql.constData(), static_cast<int>(parameters.size()), nullptr,
                            pointers.constData(), nullptr, nullptr, 0);
    };
    PGresult *raw = run();
    // A connection the server closed while idle (a restart, an idle timeout): outside a
    // transaction nothing is lost by connecting again and asking once more.
    if (Lost(conn_, raw) && !inTransaction_) {
        PQclear(raw);
        PQfinish(conn_);
        conn_ = nullptr;
        Idle().Drop(idleKey_);
        Connect();
        raw = run();
    }
    PgResult result(raw);
    // The parameters may hold a typed password or a session's token: sent, they are wiped.
    for (QByteArray &text : texts)
        text.fill('\0');
    const bool commitOrRollback = sql == "COMMIT" || sql == "ROLLBACK";
    if (commitOrRollback)
        inTransaction_ = false;
    const ExecStatusType status = PQresultStatus(raw);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        if (sql == "BEGIN")
            inTransaction_ = true;
        return result;
    }
    // A lost connection is one message, whatever the statement; the next one reconnects.
    if (Lost(conn_, raw)) {
        inTransaction_ = false;
        throw EDatabaseError(ServerMessage::Dropped(server_));
    }
    const char *state = PQresultErrorField(raw, PG_DIAG_SQLSTATE);
    // An account action the server's functions refused, with the message to show.
    if (state != nullptr && QByteArray(state) == "RS004") {
        const char *message = PQresultErrorField(raw, PG_DIAG_MESSAGE_PRIMARY);
        throw EAccountRefused(QString::fromUtf8(message ? message : ""));
    }
    // The journal that the server's functions write with a change refused its row: the
    // change is not stored, and the message says it was the journal.
    const char *table = PQresultErrorField(raw, PG_DIAG_TABLE_NAME);
    if ((state != nullptr && QByteArray(state) == "RS005") ||
        (table != nullptr && QString::fromUtf8(table) == JournalTable().stem))
        throw EDatabaseError(ServerMessage::JournalRefused(server_));
    throw EDatabaseError(
        ServerMessage::ForState(QByteArray(state ? state : ""), server_, subject_));
}

void PgConnection::ExecQuietly(const char *sql) {
    inTransaction_ = false;
    if (conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK)
        PQclear(PQexec(conn_, sql));
}

QByteArray PgConnection::PasswordVerifier(const QString &role, const QByteArray &password) {
    EnsureConnected();
    char *verifier =
        PQencryptPasswordConn(conn_, password.constData(), role.toUtf8().constData(), nullptr);
    if (verifier == nullptr)
        throw EDatabaseError(QString::fromUtf8(PQerrorMessage(conn_)));
    const QByteArray made(verifier);
    PQfreemem(verifier);
    return made;
}
