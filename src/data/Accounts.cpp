#include "Accounts.h"

#include "Exceptions.h"
#include "Password.h"
#include "RowStore.h"
#include "Schema.h"
#include "Table.h"
#include "postgres/ServerSession.h"
#include "postgres/StoreChoice.h"

#include <QDir>
#include <QFileInfo>

namespace {
// As the login window signs in on the files: the first row with the job number, its
// "口令" checked against the password.
SignInOutcome SignInOn(TTable &people, const QString &jobNumber, const QString &password) {
    SignInOutcome outcome;
    if (!people.Locate(Col::JobNo, jobNumber, loCaseInsensitive))
        return outcome;
    if (!VerifyPassword(people.FieldByName(Col::Password).AsString(), password)) {
        outcome.status = SignInOutcome::Status::WrongPassword;
        return outcome;
    }
    outcome.status = SignInOutcome::Status::SignedIn;
    outcome.name = people.FieldByName(Col::Name).AsString();
    outcome.levelNumber = people.FieldByName(Col::LevelNo).AsString();
    outcome.levelName = people.FieldByName(Col::LevelName).AsString();
    return outcome;
}

QString ServerFileOf(const QString &directory) {
    return QDir(directory.isEmpty() ? QStringLiteral(".") : directory).filePath(kServerFileName);
}
} // namespace

bool SignInNeeded(const QString &directory) {
    const QString serverFile = ServerFileOf(directory);
    return QFileInfo::exists(serverFile) && postgres::UsesServerFunctions(serverFile);
}

SignInOutcome SignInAt(const QString &directory, const QString &jobNumber,
                       const QString &password) {
    // The server signs in through its own functions, whether or not the tables schema
    // holds a personnel table of its own.
    const QString serverFile = ServerFileOf(directory);
    if (SignInNeeded(directory))
        return postgres::ServerSession::For(serverFile).SignIn(jobNumber, password);
    TTable people(QStringLiteral("Table1"));
    people.SetDatabaseName(directory);
    people.SetTableName(PersonnelTable().stem);
    people.SetReadOnly(true);
    people.Open();
    return SignInOn(people, jobNumber, password);
}

namespace {
// The session of the server that keeps `directory`'s accounts; refused where it keeps none.
postgres::ServerSession &AccountsSession(const QString &directory) {
    if (!SignInNeeded(directory))
        throw EDatabaseError(QStringLiteral("此数据目录的工号不由服务器管理"));
    postgres::ServerSession &session = postgres::ServerSession::For(ServerFileOf(directory));
    if (!session.KeepsAccounts())
        throw EDatabaseError(
            QStringLiteral("服务器尚不提供此操作：请先用 renshi-admin upgrade 升级服务器"));
    return session;
}
} // namespace

bool ServerKeepsAccounts(const QString &directory) {
    return SignInNeeded(directory) &&
           postgres::ServerSession::For(ServerFileOf(directory)).KeepsAccounts();
}

OwnPasswordCheck CheckOwnPasswordAt(const QString &directory, const QString &password) {
    return AccountsSession(directory).CheckOwnPassword(password);
}

std::optional<QString> StoreOwnPasswordAt(const QString &directory, const QString &stamp,
                                          const QString &newHash) {
    return AccountsSession(directory).StoreOwnPassword(stamp, newHash);
}

void AddOperatorAt(const QString &directory, const OperatorValues &row, const QString &hash) {
    AccountsSession(directory).AccountAction(
        "add_operator($1, $2, $3, $4, $5, $6)",
        {row.jobNo, row.name, row.levelNo, row.levelName, hash});
}

void UpdateOperatorAt(const QString &directory, const OperatorValues &row) {
    AccountsSession(directory).AccountAction("update_operator($1, $2, $3, $4, $5)",
                                             {row.jobNo, row.name, row.levelNo, row.levelName});
}

void ResetPasswordAt(const QString &directory, const QString &jobNo, const QString &hash) {
    AccountsSession(directory).AccountAction("reset_password($1, $2, $3)", {jobNo, hash});
}

void UnlockOperatorAt(const QString &directory, const QString &jobNo) {
    AccountsSession(directory).AccountAction("unlock_operator($1, $2)", {jobNo});
}

void DeleteOperatorAt(const QString &directory, const QString &jobNo) {
    AccountsSession(directory).AccountAction("delete_operator($1, $2)", {jobNo});
}

void EndSessions() {
    postgres::ServerSession::EndAll();
}
