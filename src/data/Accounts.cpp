#include "Accounts.h"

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

void EndSessions() {
    postgres::ServerSession::EndAll();
}
