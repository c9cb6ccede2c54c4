#pragma once

#include "AccountLimit.h"
#include "TablePasswordChanger.h"

// The password change of an account book on the table objects: the old password is
// checked only while the limit on failed sign-ins lets the operator in (LimitRefusal says
// why not), a wrong one counts as a failed sign-in, and the new password's store clears
// "须改口令" in the same compare-and-set.
class LimitedPasswordChanger final : public TablePasswordChanger {
public:
    LimitedPasswordChanger(const QString &directory, const QString &jobNo, AccountLimit limit);

    bool PasswordMatches(const QString &password) override;
    std::optional<SignInOutcome> LimitRefusal() const override { return refusal_; }

protected:
    void StoreAlongside(TTable &people) override;

private:
    AccountLimit limit_;
    std::optional<SignInOutcome> refusal_;
};
