#pragma once

#include "Arguments.h"

#include <QString>

namespace admin {

// Before a command that takes --as: signs its operator in on the tables of `directory`,
// with the password read as ReadSignInPassword reads it. A directory whose server the
// tool reaches only through the server's functions needs this for every such command
// (the server then checks at each write that the operator may maintain the system);
// without --as there it is refused before anything is read. Throws ToolError when the
// job number or the password is not right, UsageError for --password-stdin without --as
// on a command that reads no password of its own.
void SignInForCommand(const Arguments &args, const QString &directory, bool readsOwnPassword);

// Ends the sessions the command held, when it leaves.
class SessionsEnd {
public:
    SessionsEnd() = default;
    ~SessionsEnd();
    SessionsEnd(const SessionsEnd &) = delete;
    SessionsEnd &operator=(const SessionsEnd &) = delete;
};

} // namespace admin
