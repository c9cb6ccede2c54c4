#pragma once

#include <QString>

// The "口令" column holds an Argon2id hash string, never the password. An empty value
// is an account without a password.

// Hashes with libsodium's interactive limits. Throws Exception when hashing fails.
QString HashPassword(const QString &password);

// True when `typed` is the password of the stored value: exact, case-sensitive, nothing
// trimmed. An empty stored value matches only the empty text; any other value that is not
// a hash string matches nothing. The bytes of `typed` are wiped after the check.
bool VerifyPassword(const QString &stored, const QString &typed);
