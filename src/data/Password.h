#pragma once

#include <QString>

// The "口令" column holds an Argon2id hash string, never the password. An empty value
// is an account without a password.

// Hashes with libsodium's interactive limits. Throws Exception when hashing fails.
QString HashPassword(const QString &password);

// The cost settings a stored hash may ask for. A hash string carries its own memory and
// passes, and the check spends what it asks: a hand-edited value must not freeze sign-in
// or exhaust memory. Our own hashes use the interactive limits, the lower bound.
namespace HashBounds {
inline constexpr unsigned long MinMemoryKiB = 64 * 1024;   // the interactive limits' memory
inline constexpr unsigned long MaxMemoryKiB = 1024 * 1024; // 1 GiB
inline constexpr unsigned long MinPasses = 1;
inline constexpr unsigned long MaxPasses = 10;
inline constexpr unsigned long MaxLanes = 8;
} // namespace HashBounds
// What every hash the program makes carries: libsodium's interactive limits, one lane.
namespace NewHashParameters {
inline constexpr unsigned long MemoryKiB = 64 * 1024;
inline constexpr unsigned long Passes = 2;
inline constexpr unsigned long Lanes = 1;
} // namespace NewHashParameters

// What a stored "口令" value is.
enum class StoredPassword {
    None,     // empty: an account without a password
    Hash,     // "$argon2id$v=19$" with memory, passes and lanes within HashBounds
    Unusable, // anything else, a weaker or costlier hash included: matches no password
};
// Reads only the value's form, never runs the hash.
StoredPassword ClassifyStoredPassword(const QString &stored);

// True when `typed` is the password of the stored value: exact, case-sensitive, nothing
// trimmed. An empty stored value matches only the empty text; an Unusable one matches
// nothing, at once. The bytes of `typed` are wiped after the check.
bool VerifyPassword(const QString &stored, const QString &typed);
