#include "GivenPasswords.h"

#include "AccountJournal.h"
#include "Exceptions.h"
#include "NewOperatorRow.h"
#include "OperatorValues.h"
#include "Schema.h"
#include "WriteTransaction.h"

namespace GivenPasswords {

namespace {

void OpenPeople(TTable &people, const QString &directory) {
    people.SetDatabaseName(directory);
    people.SetTableName(PersonnelTable().FileName());
    people.Open();
}

// The given password on the operator's row in edit, and the account state as a new
// password leaves it: no failures, no wait, the forced change as asked. A table without
// some of the state's columns keeps what it has.
void StoreGiven(TTable &people, const AccountBook::GivenPassword &password) {
    TField &stored = people.FieldByName(Col::Password);
    if (stored.Size() > 0 && password.hash.size() > stored.Size())
        throw EDatabaseError(QStringLiteral("人员表的“口令”列只有 %1 个字节，存不下口令的散列值")
                                 .arg(stored.Size()));
    stored.SetAsString(password.hash); // empty text: no password
    if (TField *mustChange = people.FindField(Col::MustChange))
        mustChange->SetAsBoolean(password.mustChange);
    else if (password.mustChange)
        throw EDatabaseError(
            QStringLiteral("人员表没有“%1”列，记不下须改口令").arg(Col::MustChange));
    if (TField *failures = people.FindField(Col::Failures))
        failures->SetAsString(QStringLiteral("0"));
    if (TField *waitUntil = people.FindField(Col::WaitUntil))
        waitUntil->Clear();
}
} // namespace

void CheckNewOperator(const QString &directory, const AccountBook::OperatorRow &row) {
    TTable people(QStringLiteral("Operators"));
    OpenPeople(people, directory);
    RefuseUnlessNewOperator(people, row);
}

void AddOperator(const QString &directory, const AccountBook::OperatorRow &row,
                 const AccountBook::GivenPassword &password) {
    TTable people(QStringLiteral("Operators"));
    OpenPeople(people, directory);
    InWriteTransaction(people, [&] {
        RefuseUnlessNewOperator(people, row);
        AppendOperator(people, row, [&] { StoreGiven(people, password); });
    });
}

QString SetPassword(const QString &directory, const QString &jobNo,
                    const AccountBook::GivenPassword &password) {
    TTable people(QStringLiteral("Operators"));
    OpenPeople(people, directory);
    QString stored;
    InWriteTransaction(people, [&] {
        // The sign-in uses the first row that matches, so that is the row changed.
        if (!people.Locate(Col::JobNo, jobNo, loCaseInsensitive))
            throw AccountRefusal(kNoSuchOperator);
        stored = people.FieldByName(Col::JobNo).AsString();
        people.Edit();
        StoreGiven(people, password);
        people.Post();
        people.Record({{}, JournalEvent::PasswordReset, stored, {}});
    });
    return stored;
}

} // namespace GivenPasswords
