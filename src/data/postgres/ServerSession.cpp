#include "ServerSession.h"

#include "ApiFunctions.h"
#include "Exceptions.h"
#include "ServerSchema.h"
#include "SqlText.h"
#include "sql/JournalSql.h"

#include <QFileInfo>
#include <QSysInfo>
#include <algorithm>
#include <map>
#include <memory>

namespace postgres {

namespace {
constexpr int kTokenBytes = 32;

// Never destroyed: the connections inside must not outlive the pool of idle connections
// that their closing would hand them to, and the process's end closes them anyway.
std::map<QString, std::unique_ptr<ServerSession>> &Sessions() {
    static auto *sessions = new std::map<QString, std::unique_ptr<ServerSession>>;
    return *sessions;
}

QVariant AsBytea(const QByteArray &bytes) {
    return QVariant(QByteArray("\\x") + bytes.toHex());
}

void Wipe(QByteArray &bytes) {
    bytes.fill('\0');
    bytes.clear();
}
} // namespace

ServerSession &ServerSession::For(const QString &serviceFile) {
    const QString key = QFileInfo(serviceFile).absoluteFilePath();
    std::unique_ptr<ServerSession> &session = Sessions()[key];
    if (!session)
        session.reset(new ServerSession(key));
    session->EnsureOpen();
    return *session;
}

void ServerSession::EnsureOpen() {
    if (!api_.isEmpty())
        return;
    connection_.Open(serviceFile_);
    const QByteArray api = QuotedIdentifier(ApiSchemaOf(CurrentSchema(connection_)));
    // A server not yet upgraded by this version looks rows up without the write count.
    const PgResult found =
        connection_.Exec("SELECT to_regprocedure($1) IS NOT NULL, to_regprocedure($2) IS NOT NULL, "
                         "to_regprocedure($3) IS NOT NULL",
                         {QString::fromUtf8(SignatureOf(api::LocateRow, api)),
                          QString::fromUtf8(SignatureOf(api::SignInAt, api)),
                          QString::fromUtf8(SignatureOf(api::SignInAs, api))});
    locatesInOneCall_ = found.Text(0, 0) == QLatin1String("t");
    keepsAccounts_ = found.Text(0, 1) == QLatin1String("t");
    servesJournal_ = found.Text(0, 2) == QLatin1String("t");
    api_ = api;
}

void ServerSession::EndAll() {
    for (auto &entry : Sessions())
        entry.second->End();
}

QVariant ServerSession::Token() const {
    return AsBytea(token_);
}

bool ServerSession::JobNumberExists(const QString &jobNumber) {
    connection_.SetSubject(QStringLiteral("人员"));
    const PgResult result =
        connection_.Exec("SELECT " + CallOf(api::JobNumberExists, api_), {jobNumber});
    return result.Text(0, 0) == QLatin1String("t");
}

bool ServerSession::HasJournal() {
    if (!servesJournal_)
        return false;
    connection_.SetSubject(QStringLiteral("日志"));
    return connection_.Exec("SELECT " + CallOf(api::JournalExists, api_)).Text(0, 0) ==
           QLatin1String("t");
}

SignInOutcome ServerSession::SignIn(const QString &jobNumber, const QString &password) {
    connection_.SetSubject(QStringLiteral("人员"));
    // This version's server records the attempt with this workstation and system user;
    // an earlier one's knows the workstation at most.
    const QByteArray columns = "SELECT status, name, level_number, level_name, "
                               "encode(token, 'hex'), stored_number, must_change, seconds_left, "
                               "stamp";
    const PgResult result =
        servesJournal_
            ? connection_.Exec(columns + ", journal_warning FROM " + CallOf(api::SignInAs, api_),
                               {jobNumber, password, QSysInfo::machineHostName(), SystemUser()})
        : keepsAccounts_ ? connection_.Exec(columns + " FROM " + CallOf(api::SignInAt, api_),
                                            {jobNumber, password, QSysInfo::machineHostName()})
                         : connection_.Exec("SELECT status, name, level_number, level_name, "
                                            "encode(token, 'hex') FROM " +
                                                CallOf(api::SignIn, api_),
                                            {jobNumber, password});
    SignInOutcome outcome;
    if (servesJournal_ && result.Rows() > 0)
        outcome.journalWarning = result.Text(0, 9);
    const QString status = result.Rows() > 0 ? result.Text(0, 0) : QString();
    if (status == QLatin1String("wrong_password")) {
        outcome.status = SignInOutcome::Status::WrongPassword;
        return outcome;
    }
    if (status == QLatin1String("locked")) {
        outcome.status = SignInOutcome::Status::Locked;
        return outcome;
    }
    if (status == QLatin1String("throttled")) {
        outcome.status = SignInOutcome::Status::Throttled;
        outcome.secondsLeft = std::max(1, result.Text(0, 7).toInt());
        return outcome;
    }
    if (status != QLatin1String("signed_in"))
        return outcome;
    // In hex whatever the server's bytea_output says.
    QByteArray hex = result.Text(0, 4).toLatin1();
    QByteArray token = QByteArray::fromHex(hex);
    Wipe(hex);
    if (token.size() != kTokenBytes) {
        Wipe(token);
        throw EDatabaseError(ServerMessage::SessionEnded(connection_.Server()));
    }
    Keep(std::move(token));
    outcome.status = SignInOutcome::Status::SignedIn;
    outcome.name = result.Text(0, 1);
    outcome.levelNumber = result.Text(0, 2);
    outcome.levelName = result.Text(0, 3);
    if (keepsAccounts_) {
        outcome.jobNumber = result.Text(0, 5);
        outcome.mustChange = result.Text(0, 6) == QLatin1String("t");
        outcome.passwordStamp = result.Text(0, 8);
    }
    return outcome;
}

OwnPasswordCheck ServerSession::CheckOwnPassword(const QString &password) {
    connection_.SetSubject(QStringLiteral("人员"));
    const PgResult result = connection_.Exec("SELECT status, seconds_left, stamp FROM " +
                                                 CallOf(api::CheckPassword, api_),
                                             {Token(), password});
    OwnPasswordCheck check;
    const QString status = result.Rows() > 0 ? result.Text(0, 0) : QString();
    if (status == QLatin1String("match")) {
        check.status = OwnPasswordCheck::Status::Matches;
        check.stamp = result.Text(0, 2);
    } else if (status == QLatin1String("locked")) {
        check.status = OwnPasswordCheck::Status::Locked;
    } else if (status == QLatin1String("throttled")) {
        check.status = OwnPasswordCheck::Status::Throttled;
        check.secondsLeft = std::max(1, result.Text(0, 1).toInt());
    }
    return check;
}

std::optional<QString> ServerSession::StoreOwnPassword(const QString &stamp,
                                                       const QString &newHash) {
    connection_.SetSubject(QStringLiteral("人员"));
    const PgResult result =
        connection_.Exec("SELECT status, stamp FROM " + CallOf(api::ChangePassword, api_),
                         {Token(), stamp, newHash});
    if (result.Rows() == 0 || result.Text(0, 0) != QLatin1String("changed"))
        return std::nullopt;
    return result.Text(0, 1);
}

void ServerSession::AccountAction(const QByteArray &call, const QVector<QVariant> &values) {
    connection_.SetSubject(QStringLiteral("人员"));
    QVector<QVariant> parameters{Token()};
    parameters += values;
    connection_.Exec("SELECT " + api_ + '.' + call, parameters);
}

void ServerSession::Keep(QByteArray token) {
    End();
    token_ = std::move(token);
}

void ServerSession::End() {
    if (token_.isEmpty())
        return;
    try {
        connection_.Exec("SELECT " + CallOf(api::SignOut, api_), {Token()});
    } catch (const EDatabaseError &) {
        // Unreachable or restarted: the server's session ends with its connection anyway,
        // and after ten hours whatever happened.
    }
    Wipe(token_);
}

} // namespace postgres
