#include "AccountLimit.h"

#include "AccountJournal.h"
#include "ColumnTypes.h"
#include "Exceptions.h"
#include "Schema.h"
#include "SignInLimit.h"
#include "SqlText.h"
#include "WriteTransaction.h"

#include <QDir>
#include <QHash>
#include <QMutex>
#include <QSysInfo>
#include <cerrno>
#include <cmath>
#include <limits>

namespace {
// What this process counted where the table keeps no count.
struct Counted {
    int failures = 0;
    QDateTime waitUntil; // invalid: no wait
};

QMutex countsLock;
QHash<QString, Counted> &Counts() {
    static QHash<QString, Counted> counts;
    return counts;
}

std::optional<SignInOutcome> RefusalOf(int failures, const QDateTime &waitUntil,
                                       const QDateTime &now) {
    SignInOutcome refusal;
    if (SignInLimit::Locks(failures)) {
        refusal.status = SignInOutcome::Status::Locked;
        return refusal;
    }
    if (!waitUntil.isValid() || waitUntil <= now)
        return std::nullopt;
    // Further away than any wait: a workstation whose clock is off, or a hand's edit. It
    // holds nobody; the count still locks.
    const qint64 left = now.msecsTo(waitUntil);
    if (left > qint64(SignInLimit::LongestWaitSeconds) * 1000)
        return std::nullopt;
    refusal.status = SignInOutcome::Status::Throttled;
    refusal.secondsLeft = static_cast<int>(std::max<qint64>(1, (left + 999) / 1000));
    return refusal;
}

// The stored count leniently: a number, integer or real, at least 0; anything else (a
// hand-edited value) counts as none.
int StoredCount(TTable &people) {
    const QString text = people.FieldByName(Col::Failures).AsString().trimmed();
    bool isNumber = false;
    const double value = text.toDouble(&isNumber);
    if (!isNumber || !std::isfinite(value) || value <= 0)
        return 0;
    return static_cast<int>(std::min<double>(value, std::numeric_limits<int>::max() - 1));
}

// The stored wait; invalid (no wait) when empty or not a time.
QDateTime StoredWaitUntil(TTable &people) {
    const QString text = people.FieldByName(Col::WaitUntil).AsString().trimmed();
    return text.isEmpty() ? QDateTime() : QDateTime::fromString(text, Qt::ISODateWithMs);
}

QDateTime WaitUntilAfter(int failures, const QDateTime &now) {
    const int wait = SignInLimit::WaitAfter(failures);
    return wait > 0 ? now.addSecs(wait) : QDateTime();
}

void StoreTime(TField &field, const QDateTime &time) {
    if (time.isValid())
        field.SetAsString(AccountLimit::TimeText(time));
    else
        field.Clear();
}

// A write the file's or the directory's permissions refused: the table cannot keep the
// count, so this process keeps it.
bool WriteRefused(const EDatabaseError &error) {
    const int system = error.SystemError();
    return system == EACCES || system == EPERM || system == EROFS;
}

bool Keeps(TTable &people) {
    return AccountLimit::HasState(people) && people.CanModify();
}

// The failure that reaches the lock is recorded as the lock.
JournalEntry FailureRecord(const QString &jobNumber, int failures) {
    return {jobNumber,
            SignInLimit::Locks(failures) ? JournalEvent::Locked : JournalEvent::SignInFailed,
            jobNumber, QStringLiteral("失败次数：%1").arg(failures)};
}
} // namespace

AccountLimit::AccountLimit(QString directory, AccountClock clock)
    : directory_(QDir(directory.isEmpty() ? QStringLiteral(".") : directory).absolutePath()),
      clock_(std::move(clock)) {
    if (!clock_)
        clock_ = [] { return QDateTime::currentDateTimeUtc(); };
}

bool AccountLimit::HasState(TTable &people) {
    for (const QString *column : {&Col::MustChange, &Col::Failures, &Col::WaitUntil,
                                  &Col::LastSignIn, &Col::LastWorkstation}) {
        if (people.FindField(*column) == nullptr)
            return false;
    }
    return true;
}

QDateTime AccountLimit::Now() const {
    return clock_().toUTC();
}

QString AccountLimit::TimeText(const QDateTime &time) {
    return StoredTimeText(time);
}

QString AccountLimit::Key(const QString &jobNumber) const {
    return directory_ + QChar(u'\n') + AsciiLower(jobNumber);
}

std::optional<SignInOutcome> AccountLimit::Refusal(TTable &people) const {
    const bool stored = HasState(people);
    int failures = 0;
    QDateTime waitUntil;
    if (stored) {
        failures = StoredCount(people);
        waitUntil = StoredWaitUntil(people);
    }
    const QString key = Key(people.FieldByName(Col::JobNo).AsString());
    // Read after the row: a wait another workstation stored was reckoned from an earlier now.
    const QDateTime now = Now();
    if (auto refusal = RefusalOf(failures, waitUntil, now))
        return refusal;
    // Only failures the table could not keep are counted here.
    QMutexLocker locker(&countsLock);
    const auto counted = Counts().constFind(key);
    return counted == Counts().cend() ? std::nullopt
                                      : RefusalOf(counted->failures, counted->waitUntil, now);
}

QString AccountLimit::CountFailure(TTable &people, const QString &jobNumber) const {
    if (Keeps(people)) {
        try {
            return AccountJournal::WriteRecordingIfPossible(
                people, [&]() -> std::optional<JournalEntry> {
                    // The count as stored now: another workstation's failure since the
                    // check is not lost.
                    if (!people.Locate(Col::JobNo, jobNumber, loCaseInsensitive))
                        return std::nullopt; // deleted meanwhile: nobody to count for
                    const int failures = StoredCount(people) + 1;
                    people.Edit();
                    people.FieldByName(Col::Failures).SetAsString(QString::number(failures));
                    StoreTime(people.FieldByName(Col::WaitUntil), WaitUntilAfter(failures, Now()));
                    people.Post();
                    return FailureRecord(jobNumber, failures);
                });
        } catch (const EDatabaseError &error) {
            if (!WriteRefused(error))
                throw;
        }
    }
    int failures = 0;
    {
        QMutexLocker locker(&countsLock);
        Counted &counted = Counts()[Key(jobNumber)];
        if (counted.failures < std::numeric_limits<int>::max())
            ++counted.failures;
        counted.waitUntil = WaitUntilAfter(counted.failures, Now());
        failures = counted.failures;
    }
    return AccountJournal::RecordIfPossible(people, FailureRecord(jobNumber, failures));
}

QString AccountLimit::RecordSignIn(TTable &people, const QString &jobNumber,
                                   const QString &storedJobNo) const {
    ForgetInProcess(jobNumber);
    const JournalEntry record{jobNumber, JournalEvent::SignedIn, storedJobNo, {}};
    if (!Keeps(people))
        return AccountJournal::RecordIfPossible(people, record);
    try {
        return AccountJournal::WriteRecordingIfPossible(
            people, [&]() -> std::optional<JournalEntry> {
                if (!people.Locate(Col::JobNo, jobNumber, loCaseInsensitive))
                    return record;
                people.Edit();
                people.FieldByName(Col::Failures).SetAsString(QStringLiteral("0"));
                people.FieldByName(Col::WaitUntil).Clear();
                people.FieldByName(Col::LastSignIn).SetAsString(TimeText(Now()));
                TField &workstation = people.FieldByName(Col::LastWorkstation);
                workstation.SetAsString(
                    CutToWidth(QSysInfo::machineHostName(), workstation.Size()));
                people.Post();
                return record;
            });
    } catch (const EDatabaseError &error) {
        // The password was right: a file that cannot be written lets the operator in as
        // it always has, without the account state.
        if (!WriteRefused(error))
            throw;
        return AccountJournal::RecordIfPossible(people, record);
    }
}

void AccountLimit::ForgetInProcess(const QString &jobNumber) const {
    QMutexLocker locker(&countsLock);
    Counts().remove(Key(jobNumber));
}
