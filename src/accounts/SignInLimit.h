#pragma once

#include "SignInLimitFigures.h"

#include <QString>

// The limit on guessing one job number's password: after FreeFailures consecutive failed
// passwords the job number is refused without a check for FirstWaitSeconds, the wait
// doubling with each further failure up to LongestWaitSeconds; after LockFailures the
// account is locked until an administrator unlocks it. A successful sign-in resets it.
namespace SignInLimit {
inline constexpr int FreeFailures = SignInLimitFigures::FreeFailures;
inline constexpr int LockFailures = SignInLimitFigures::LockFailures;
inline constexpr int FirstWaitSeconds = SignInLimitFigures::FirstWaitSeconds;
inline constexpr int LongestWaitSeconds = SignInLimitFigures::LongestWaitSeconds;

// The wait in seconds that the `failures`-th consecutive failure starts: 0 below
// FreeFailures, then 30, 60, 120, ... at most LongestWaitSeconds.
int WaitAfter(int failures);
// Whether `failures` consecutive failures lock the account.
inline bool Locks(int failures) {
    return failures >= LockFailures;
}

// "口令错误次数过多，请 N 秒后再试!" and "此工号已被锁定，请与系统管理员联系!".
QString ThrottledMessage(int secondsLeft);
QString LockedMessage();
} // namespace SignInLimit
