#include "TablePasswordChanger.h"

#include "Exceptions.h"
#include "Password.h"
#include "Schema.h"

TablePasswordChanger::TablePasswordChanger(const QString &directory, const QString &jobNo)
    : table_(QStringLiteral("PasswordTable")), jobNo_(jobNo) {
    table_.SetDatabaseName(directory);
    table_.SetTableName(PersonnelTable().FileName());
}

bool TablePasswordChanger::LocateOperator() {
    table_.Open();
    // Locate reads the file afresh: a change made elsewhere since is seen.
    return table_.Locate(Col::JobNo, jobNo_, loCaseInsensitive);
}

bool TablePasswordChanger::PasswordMatches(const QString &password) {
    ForgetMatch();
    if (!LocateOperator())
        return false;
    const QString stored = table_.FieldByName(Col::Password).AsString();
    if (!VerifyPassword(stored, password))
        return false;
    matched_ = stored;
    return true;
}

PasswordChanger::Outcome TablePasswordChanger::StorePassword(const QString &newPassword) {
    if (!matched_)
        throw Exception(QStringLiteral("修改口令前须先核对原口令"));
    if (VerifyPassword(*matched_, newPassword))
        return Outcome::SameAsOld;
    // Hashed before the write transaction: it takes a noticeable time, and other writers
    // wait while the transaction is open.
    const QString hash = HashPassword(newPassword);
    table_.Open();
    table_.StartTransaction();
    try {
        if (!table_.Locate(Col::JobNo, jobNo_, loCaseInsensitive) ||
            table_.FieldByName(Col::Password).AsString() != *matched_) {
            table_.Rollback();
            return Outcome::ChangedMeanwhile;
        }
        table_.Edit();
        table_.FieldByName(Col::Password).SetAsString(hash);
        StoreAlongside(table_);
        table_.Post();
        const QString jobNo = table_.FieldByName(Col::JobNo).AsString();
        table_.Record({jobNo, JournalEvent::PasswordChanged, jobNo,
                       forced_ ? QStringLiteral("须改口令") : QString()});
        table_.Commit();
    } catch (...) {
        table_.Rollback();
        throw;
    }
    matched_ = hash;
    forced_ = false;
    return Outcome::Changed;
}
