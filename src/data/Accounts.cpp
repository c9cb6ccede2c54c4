#include "Accounts.h"

#include "DataStore.h"
#include "Exceptions.h"
#include "postgres/ServerSession.h"

namespace {
// The session of the server whose functions serve `directory`; refused on any other store.
postgres::ServerSession &SessionOf(const QString &directory) {
    const std::unique_ptr<DataStore> store = OpenDataStore(directory);
    if (!store->NeedsSignIn())
        throw EDatabaseError(QStringLiteral("此数据目录的工号不由服务器管理"));
    return postgres::ServerSession::For(store->ServiceFile());
}

// The session of the server that keeps `directory`'s accounts; refused where it keeps none.
postgres::ServerSession &AccountsSession(const QString &directory) {
    postgres::ServerSession &session = SessionOf(directory);
    if (!session.KeepsAccounts())
        throw EDatabaseError(
            QStringLiteral("服务器尚不提供此操作：请先用 renshi-admin upgrade 升级服务器"));
    return session;
}
} // namespace

bool ServerKeepsAccounts(const QString &directory) {
    const std::unique_ptr<DataStore> store = OpenDataStore(directory);
    return store->NeedsSignIn() &&
           postgres::ServerSession::For(store->ServiceFile()).KeepsAccounts();
}

bool JobNumberExistsAt(const QString &directory, const QString &jobNumber) {
    return SessionOf(directory).JobNumberExists(jobNumber);
}

SignInOutcome SignInAt(const QString &directory, const QString &jobNumber,
                       const QString &password) {
    return SessionOf(directory).SignIn(jobNumber, password);
}

bool MarksPasswordsAt(const QString &directory) {
    return SessionOf(directory).ServesJournal();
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
