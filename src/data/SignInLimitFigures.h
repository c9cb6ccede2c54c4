#pragma once

// The figures of the limit on guessing one job number's password, the same for the
// program and for a server's functions, which are made from them (src/accounts/SignInLimit.h
// says what they mean).
namespace SignInLimitFigures {
inline constexpr int FreeFailures = 5;
inline constexpr int LockFailures = 20;
inline constexpr int FirstWaitSeconds = 30;
inline constexpr int LongestWaitSeconds = 15 * 60;
} // namespace SignInLimitFigures
