#include "SignInForTool.h"

#include "Accounts.h"
#include "Errors.h"
#include "Exceptions.h"
#include "PasswordInput.h"
#include "Secret.h"

namespace admin {

void SignInForCommand(const Arguments &args, const QString &directory, bool readsOwnPassword) {
    if (!args.as) {
        if (args.passwordStdin && !readsOwnPassword)
            throw UsageError(QStringLiteral("--password-stdin 只和 --as 一起用"));
        if (SignInNeeded(directory))
            throw ToolError(QStringLiteral("%1 的服务文件所用的角色只能经服务器的函数读写数据，"
                                           "须先登录：请加 --as 工号（写入还须该操作员的身份有"
                                           "“系统维护”权限）")
                                .arg(directory));
        return;
    }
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
    case SignInOutcome::Status::Throttled:
        throw ToolError(QStringLiteral("工号 %1 口令错误次数过多，请 %2 秒后再试；什么也没有改")
                            .arg(jobNo)
                            .arg(outcome.secondsLeft));
    case SignInOutcome::Status::Locked:
        throw ToolError(
            QStringLiteral("工号 %1 已被锁定（renshi-admin unlock 可解锁）；什么也没有改")
                .arg(jobNo));
    case SignInOutcome::Status::SignedIn:
        break;
    }
}

SessionsEnd::~SessionsEnd() {
    EndSessions();
}

} // namespace admin
