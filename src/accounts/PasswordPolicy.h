#pragma once

#include <QString>
#include <optional>

// The rules an operator's new password must meet, wherever it is chosen: at least
// MinimumLength characters, not the old password, not containing the operator's job
// number or name (letter case ignored), and not among the easily guessed ones: the
// strength estimator's entropy, with the operator's own words and the passwords Chinese
// users choose most as further dictionaries, at or above MinimumEntropyBits.

// The operator whose password it is.
struct PasswordOwner {
    QString jobNo;
    QString name;
    // The old password as typed, where the operator typed it.
    std::optional<QString> oldPassword;
};

enum class PasswordRefusal {
    None,
    Mismatch,      // the confirmation is not the same text
    TooShort,      // fewer than MinimumLength characters
    SameAsOld,     // the old password again
    ContainsJobNo, // holds the job number, letter case ignored
    ContainsName,  // holds the name, letter case ignored
    TooGuessable,  // the estimate is below MinimumEntropyBits
};

namespace PasswordRules {
inline constexpr int MinimumLength = 8; // characters, not UTF-16 units
// The estimator's score 2 of 0..4: at least 10^6 guesses, log2(10^6) bits.
inline constexpr double MinimumEntropyBits = 19.931568569324174;
// Job numbers and names shorter than this (blanks not counted) are no word to look for:
// a job number "1" would refuse every password with the digit 1 in it.
inline constexpr int ShortestOwnWord = 2;
} // namespace PasswordRules

// The first rule the new password breaks, in this order: the confirmation, the length,
// the old password, the job number, the name, the estimate.
PasswordRefusal FirstRefusal(const QString &password, const QString &confirmation,
                             const PasswordOwner &owner);

// The message the windows show for a refusal; empty for None.
QString RefusalMessage(PasswordRefusal refusal);

// The estimator's entropy of the password in bits, with the owner's job number and name
// and the common Chinese-user passwords as dictionaries.
double EstimatedEntropyBits(const QString &password, const PasswordOwner &owner);

// The strength the bar shows while the operator types: 0 (very weak) to 4 (very strong),
// the estimator's score bands (fewer than 10^3, 10^6, 10^8, 10^10 guesses). A password
// that breaks one of the other rules shows at most 1, so that 2 and above always means
// "acceptable".
int StrengthBand(const QString &password, const PasswordOwner &owner);
