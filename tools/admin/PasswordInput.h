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

// Reads the password of the operator `jobNo` who signs in for a command, once: from
// standard input with --password-stdin (its first line; a password the command itself
// reads comes on the next), else typed at the terminal without echo. May be empty (an
// account without a password).
QString ReadSignInPassword(bool fromStdin, const QString &jobNo);

// Longest password accepted, in bytes; a guard against reading an endless stream.
inline constexpr int MaxPasswordBytes = 4096;

} // namespace admin
