#pragma once

#include "PasswordPolicy.h"

#include <QString>

// The password an administrator hands an operator for the first sign-in after the account
// is made or reset: OneTimePasswordLength characters drawn uniformly from letters and
// digits that cannot be mistaken for one another when read aloud or copied by hand (no 0,
// O, o, 1, l or I), and meeting the rules of a chosen password for `owner`.
inline constexpr int OneTimePasswordLength = 12;
QString NewOneTimePassword(const PasswordOwner &owner);
