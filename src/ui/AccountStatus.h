#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// What 工号管理 shows of an account, worked out from its personnel row as the table
// objects give it (null, a flag or a text).
struct AccountRowState {
    QVariant password;   // "口令"
    QVariant mustChange; // "须改口令"; null on a table without the account state
    QVariant failures;   // "失败次数"
    QVariant waitUntil;  // "锁定至", UTC
    // Whether "口令" says anything: a store that checks passwords itself never gives it.
    bool passwordKnown = true;
};

// "状态": "无口令" for an empty password; "已锁定" from SignInLimit::LockFailures failures
// on, and also while a wait after failed sign-ins is still running at `now` (the operator
// cannot sign in then either, and 解锁 ends it); "须改口令" when a new password must be
// chosen at the next sign-in; "正常" otherwise.
QString AccountStatusText(const AccountRowState &row, const QDateTime &now);

// A stored UTC time ("2026-12-17T15:32:36.123Z") as local time to the minute,
// "2026-12-17 23:32"; empty for no value, and a text that is no such time as it stands.
QString LocalTimeText(const QVariant &storedUtc);

// The stored UTC time, or an invalid one for no value or another text.
QDateTime StoredUtcTime(const QVariant &stored);
