#include "SignInLimit.h"

#include <algorithm>

namespace SignInLimit {

int WaitAfter(int failures) {
    if (failures < FreeFailures)
        return 0;
    // Doubled once per failure beyond the first that waits, stopped at the longest wait
    // before the shift could overflow.
    const int doublings = std::min(failures - FreeFailures, 30);
    const long long wait = static_cast<long long>(FirstWaitSeconds) << doublings;
    return static_cast<int>(std::min<long long>(wait, LongestWaitSeconds));
}

QString ThrottledMessage(int secondsLeft) {
    return QStringLiteral("口令错误次数过多，请 %1 秒后再试!").arg(secondsLeft);
}

QString LockedMessage() {
    return QStringLiteral("此工号已被锁定，请与系统管理员联系!");
}

} // namespace SignInLimit
