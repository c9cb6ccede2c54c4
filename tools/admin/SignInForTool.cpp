#include "SignInForTool.h"

#include "Accounts.h"
#include "Errors.h"
#include "Exceptions.h"
#include "PasswordInput.h"
#include "Secret.h"

namespace admin {

void SignInForCommand(const Arguments &args, const QString &directory) {
    const QString jobNo = *args.as;
    QString password = ReadSignInPassword(args.passwordStdin, jobNo);
    SignInOutcome outcome;
    try {
        outcome = SignInAt(directory, jobNo, password);
    } catch (...) {
        WipeString(password);
        throw;
    }
    WipeString(password);
    switch (outcome.status) {
    case SignInOutcome::Status::NoSuchNumber:
        throw ToolError(QStringLiteral("没有工号 %1；什么也没有改").arg(jobNo));
    case SignInOutcome::Status::WrongPassword:
        throw ToolError(QStringLiteral("工号 %1 的口令不正确；什么也没有改").arg(jobNo));
    case SignInOutcome::Status::SignedIn:
        break;
    }
}

SessionsEnd::~SessionsEnd() {
    EndSessions();
}

} // namespace admin
