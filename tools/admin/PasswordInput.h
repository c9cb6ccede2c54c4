#pragma once

#include "Secret.h"

#include <QString>

namespace admin {

enum class PasswordSource {
    Terminal, // typed twice without echo
    Stdin,    // one line from standard input; without echo when that is a terminal
    None,     // --no-password: the account gets no password
};

// Reads the new password. Refuses an empty one (unless the source is None), two entries
// that differ, text that is not UTF-8, and a standard input that is not a terminal when
// the terminal is asked for. Returns it as text for hashing.
QString ReadNewPassword(PasswordSource source);

// Longest password accepted, in bytes; a guard against reading an endless stream.
inline constexpr int MaxPasswordBytes = 4096;

} // namespace admin
