#pragma once

#include "AccountBook.h"
#include "AccountLimit.h"

#include <optional>

// The account book on the table objects: the personnel table of the data directory, on
// the table files or on a server the program reads directly (AccountBook.h says what each
// action does). `clock` gives the time the limit reckons with; UTC now by default.
//
// The password change right after a sign-in that said mustChange compares against the
// value that sign-in verified: ChangerFor of that operator, asked next, adopts it once.
class TableAccountBook final : public AccountBook {
public:
    explicit TableAccountBook(QString directory, AccountClock clock = {});

    bool HasAccountState() override;
    SignInOutcome SignIn(const QString &jobNumber, const QString &password) override;
    std::unique_ptr<PasswordChanger> ChangerFor(const QString &jobNo) override;
    QString AddOperator(const OperatorRow &row) override;
    void CheckNewOperator(const OperatorRow &row) override;
    void AddOperatorWith(const OperatorRow &row, const GivenPassword &password) override;
    QString SetPassword(const QString &jobNo, const GivenPassword &password) override;
    void UpdateOperator(const OperatorRow &row) override;
    QString ResetPassword(const QString &jobNo) override;
    void Unlock(const QString &jobNo) override;
    void DeleteOperator(const QString &jobNo, const QString &actingJobNo) override;

private:
    // Opens the personnel table in `people`, for writing where it may be written.
    void OpenPeople(TTable &people) const;

    QString directory_;
    AccountLimit limit_;
    struct Verified {
        QString jobNo;
        QString stored; // the "口令" value the sign-in matched
    };
    std::optional<Verified> mustChange_;
};
