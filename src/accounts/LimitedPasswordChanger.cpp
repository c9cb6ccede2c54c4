#include "LimitedPasswordChanger.h"

#include "Schema.h"

LimitedPasswordChanger::LimitedPasswordChanger(const QString &directory, const QString &jobNo,
                                               AccountLimit limit)
    : TablePasswordChanger(directory, jobNo), limit_(std::move(limit)) {}

bool LimitedPasswordChanger::PasswordMatches(const QString &password) {
    refusal_.reset();
    ForgetMatch();
    if (!LocateOperator())
        return false;
    refusal_ = limit_.Refusal(People());
    if (refusal_)
        return false;
    if (TablePasswordChanger::PasswordMatches(password))
        return true;
    // The count is what matters here: a record the journal refused goes without a word.
    limit_.CountFailure(People(), JobNo());
    return false;
}

void LimitedPasswordChanger::StoreAlongside(TTable &people) {
    if (TField *mustChange = people.FindField(Col::MustChange))
        mustChange->SetAsBoolean(false);
}
