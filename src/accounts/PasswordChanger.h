#pragma once

#include "Accounts.h"

#include <QString>
#include <optional>

// The change of one operator's stored password, whichever store holds it. The windows
// check the rules; this checks the old password and stores the new one.
//
// Store failures throw EDatabaseError with the store's text; nothing is changed then.
class PasswordChanger {
public:
    enum class Outcome {
        Changed,          // the new password's hash is stored
        SameAsOld,        // the new password is the one matched: nothing stored
        ChangedMeanwhile, // the stored value is no longer the one matched: nothing stored
    };

    virtual ~PasswordChanger() = default;

    // The operator whose password it is.
    virtual QString JobNo() const = 0;

    // Whether `password` is the operator's password as stored now; a match remembers the
    // stored value for StorePassword. A mismatch counts as a failed sign-in for the
    // stores that count them.
    virtual bool PasswordMatches(const QString &password) = 0;

    // Set when the last PasswordMatches said false without checking the password because
    // the limit on failed sign-ins holds: Throttled with secondsLeft, or Locked, for the
    // window to show SignInLimit's message in place of the mismatch's. Nothing after a
    // check, and always nothing for stores without the limit.
    virtual std::optional<SignInOutcome> LimitRefusal() const { return std::nullopt; }

    // Stores the hash of `newPassword` in place of the value PasswordMatches matched, in
    // one compare-and-set: when another workstation has changed it since, nothing is
    // stored. After Changed, the new value is the one matched. Throws Exception when no
    // value has been matched.
    virtual Outcome StorePassword(const QString &newPassword) = 0;
};
