#include "SignInForTool.h"

#include "AccountBook.h"
#include "Commands.h"
#include "DataStore.h"
#include "Errors.h"
#include "Exceptions.h"
#include "PasswordInput.h"
#include "Secret.h"

namespace admin {

void SignInForCommand(const Arguments &args, const QString &directory, bool readsOwnPassword) {
    if (!args.as) {
        if (args.passwordStdin && !readsOwnPassword)
            throw UsageError(QStringLiteral("--password-stdin 只和 --as 一起用"));
        if (OpenDataStore(directory)->NeedsSignIn())
            throw ToolError(QStringLiteral("%1 的服务文件所用的角色只能经服务器的函数读写数据，"
                                           "须先登录：请加 --as 工号（写入还须该操作员的身份有"
                                           "“系统维护”权限）")
                                .arg(directory));
        return;
    }
    const QString jobNo = *args.as;
    QString password = ReadSignInPassword(args.passwordStdin, jobNo);
    // The account book's sign-in, as at the login window: its limit on failed attempts, and
    // its records of each attempt.
    SignInOutcome outcome;
    try {
        outcome = AccountBookAt(directory)->SignIn(jobNo, password);
    } catch (...) {
        WipeString(password);
        throw;
    }
    WipeString(password);
    if (!outcome.journalWarning.isEmpty())
        Warn(QStringLiteral("注意：这次登录没有记入日志（%1）").arg(outcome.journalWarning));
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
