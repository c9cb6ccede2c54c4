#pragma once

#include "Arguments.h"

#include <QString>

namespace admin {

// Signs the operator of --as in on the tables of `directory`, with the password read as
// ReadSignInPassword reads it. A directory whose server the tool reaches only through the
// server's functions needs this for every command; there the server then checks, at each
// write, that the operator may maintain the system. Throws ToolError when the job number
// or the password is not right.
void SignInForCommand(const Arguments &args, const QString &directory);

// Ends the sessions the command held, when it leaves.
class SessionsEnd {
public:
    SessionsEnd() = default;
    ~SessionsEnd();
    SessionsEnd(const SessionsEnd &) = delete;
    SessionsEnd &operator=(const SessionsEnd &) = delete;
};

} // namespace admin
