#pragma once

#include "Accounts.h"
#include "Table.h"

#include <QDateTime>
#include <functional>
#include <optional>

// The time the account state is read and written by: UTC now, or a test's own clock.
using AccountClock = std::function<QDateTime()>;

// The limit on failed sign-ins of one data directory's operators (SignInLimit.h), kept in
// the personnel table's account state where the table has it and can be written, and in
// this process otherwise (a table of an earlier version, or a read-only file): the same
// thresholds then hold until the program ends, and nothing is written to the table.
//
// Every stored change is one write transaction that reads the operator's row afresh, so
// that failures on two workstations at once are both counted.
class AccountLimit {
public:
    AccountLimit(QString directory, AccountClock clock);

    // Whether the open personnel table holds all five columns of the account state.
    static bool HasState(TTable &people);

    // For the operator's row, current in `people`: Throttled (with secondsLeft) or Locked
    // while the limit holds, nothing otherwise.
    std::optional<SignInOutcome> Refusal(TTable &people) const;

    // Counts a failed password of `jobNumber`'s operator: the count, and the wait it
    // starts, with the journal's 登录失败 (工号锁定 for the failure that locks). Throws
    // EDatabaseError when the store fails for another reason than being read-only; nothing
    // is stored then. Gives the journal's message when only the record could not be
    // written (the count is stored all the same), else nothing.
    QString CountFailure(TTable &people, const QString &jobNumber) const;

    // A sign-in of `jobNumber`'s operator (as typed; `storedJobNo` as stored) succeeded:
    // the count and the wait are cleared, the time and this workstation recorded, with the
    // journal's 登录成功. A read-only table records nothing of the state and still lets
    // the operator in. Gives the journal's message as CountFailure does.
    QString RecordSignIn(TTable &people, const QString &jobNumber,
                         const QString &storedJobNo) const;

    // Forgets what this process counted for `jobNumber` (an administrator's unlock).
    void ForgetInProcess(const QString &jobNumber) const;

    QDateTime Now() const;
    // "2026-12-17T15:32:36.123Z", as the account state's times are stored.
    static QString TimeText(const QDateTime &time);

private:
    QString Key(const QString &jobNumber) const;

    QString directory_; // absolute, as the key of this process's counts
    AccountClock clock_;
};
