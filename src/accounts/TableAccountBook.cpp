#include "TableAccountBook.h"

#include "AccountJournal.h"
#include "Exceptions.h"
#include "GivenPasswords.h"
#include "LimitedPasswordChanger.h"
#include "MaintenanceRight.h"
#include "NewOperatorRow.h"
#include "OneTimePassword.h"
#include "OperatorValues.h"
#include "Password.h"
#include "Schema.h"
#include "SqlText.h"
#include "WriteTransaction.h"

namespace {
const QString kOwnRow = QStringLiteral("不能删除自己的工号!");
const QString &kLastMaintenance = kLastMaintenanceRefusal;

// A hash cut to a narrow "口令" column of a table made by hand would match no password.
void RefuseUnlessHashFits(TTable &people, const QString &hash) {
    const int width = people.FieldByName(Col::Password).Size();
    if (width > 0 && hash.size() > width)
        throw EDatabaseError(
            QStringLiteral("人员表的“口令”列只有 %1 个字节，存不下口令的散列值").arg(width));
}

// The new one-time password's hash on the operator's row in edit: the account must choose
// its own at the next sign-in, and starts with no failures.
void StoreOneTimeHash(TTable &people, const QString &hash) {
    people.FieldByName(Col::Password).SetAsString(hash);
    if (!AccountLimit::HasState(people))
        return;
    people.FieldByName(Col::MustChange).SetAsBoolean(true);
    people.FieldByName(Col::Failures).SetAsString(QStringLiteral("0"));
    people.FieldByName(Col::WaitUntil).Clear();
}

void LocateOrRefuse(TTable &people, const QString &jobNo) {
    if (!people.Locate(Col::JobNo, jobNo, loCaseInsensitive))
        throw AccountRefusal(kNoSuchOperator);
}
} // namespace

TableAccountBook::TableAccountBook(QString directory, AccountClock clock)
    : directory_(std::move(directory)), limit_(directory_, std::move(clock)) {}

void TableAccountBook::OpenPeople(TTable &people) const {
    people.SetDatabaseName(directory_);
    people.SetTableName(PersonnelTable().FileName());
    people.Open();
}

bool TableAccountBook::HasAccountState() {
    TTable people(QStringLiteral("Operators"));
    OpenPeople(people);
    return AccountLimit::HasState(people);
}

SignInOutcome TableAccountBook::SignIn(const QString &jobNumber, const QString &password) {
    mustChange_.reset();
    // Named as the login window's table object, whose name its error boxes carry.
    TTable people(QStringLiteral("Table1"));
    OpenPeople(people);
    SignInOutcome outcome;
    if (!people.Locate(Col::JobNo, jobNumber, loCaseInsensitive)) {
        outcome.journalWarning = AccountJournal::RecordIfPossible(
            people, {jobNumber, JournalEvent::SignInFailed, jobNumber, QStringLiteral("无此工号")});
        return outcome;
    }
    if (auto refusal = limit_.Refusal(people)) {
        const QString details = refusal->status == SignInOutcome::Status::Locked
                                    ? QStringLiteral("已锁定")
                                    : QStringLiteral("等待：%1秒").arg(refusal->secondsLeft);
        refusal->journalWarning = AccountJournal::RecordIfPossible(
            people, {jobNumber, JournalEvent::SignInRefused, jobNumber, details});
        return *refusal;
    }
    const QString stored = people.FieldByName(Col::Password).AsString();
    if (!VerifyPassword(stored, password)) {
        // The attempt that reaches a wait or the lock is still told the password was
        // wrong; the next one is refused without a check.
        outcome.journalWarning = limit_.CountFailure(people, jobNumber);
        outcome.status = SignInOutcome::Status::WrongPassword;
        return outcome;
    }
    outcome.status = SignInOutcome::Status::SignedIn;
    outcome.jobNumber = people.FieldByName(Col::JobNo).AsString();
    outcome.name = people.FieldByName(Col::Name).AsString();
    outcome.levelNumber = people.FieldByName(Col::LevelNo).AsString();
    outcome.levelName = people.FieldByName(Col::LevelName).AsString();
    const TField *mustChange = people.FindField(Col::MustChange);
    outcome.mustChange = mustChange != nullptr && mustChange->AsBoolean();
    outcome.journalWarning = limit_.RecordSignIn(people, jobNumber, outcome.jobNumber);
    if (outcome.mustChange)
        mustChange_ = Verified{outcome.jobNumber, stored};
    return outcome;
}

std::unique_ptr<PasswordChanger> TableAccountBook::ChangerFor(const QString &jobNo) {
    auto changer = std::make_unique<LimitedPasswordChanger>(directory_, jobNo, limit_);
    if (mustChange_ && AsciiLower(mustChange_->jobNo) == AsciiLower(jobNo))
        changer->AdoptMatchedValue(mustChange_->stored);
    mustChange_.reset();
    return changer;
}

QString TableAccountBook::AddOperator(const OperatorRow &row) {
    if (row.jobNo.trimmed().isEmpty())
        throw AccountRefusal(kEmptyJobNo);
    TTable people(QStringLiteral("Operators"));
    OpenPeople(people);
    // Refused before the hash is made; asked again inside the write.
    RefuseUnlessNewOperator(people, row);
    const QString password = NewOneTimePassword({row.jobNo, row.name, std::nullopt});
    // Hashed before the write transaction: other writers wait while it is open.
    const QString hash = HashPassword(password);
    RefuseUnlessHashFits(people, hash);
    InWriteTransaction(people, [&] {
        if (people.Locate(Col::JobNo, row.jobNo, loCaseInsensitive))
            throw AccountRefusal(kOperatorExists);
        AppendOperator(people, row, [&] { StoreOneTimeHash(people, hash); });
    });
    // A count kept in this process for an earlier operator with this number.
    limit_.ForgetInProcess(row.jobNo);
    return password;
}

void TableAccountBook::CheckNewOperator(const OperatorRow &row) {
    GivenPasswords::CheckNewOperator(directory_, row);
}

void TableAccountBook::AddOperatorWith(const OperatorRow &row, const GivenPassword &password) {
    GivenPasswords::AddOperator(directory_, row, password);
    limit_.ForgetInProcess(row.jobNo);
}

QString TableAccountBook::SetPassword(const QString &jobNo, const GivenPassword &password) {
    const QString stored = GivenPasswords::SetPassword(directory_, jobNo, password);
    limit_.ForgetInProcess(jobNo);
    return stored;
}

void TableAccountBook::UpdateOperator(const OperatorRow &row) {
    TTable people(QStringLiteral("Operators"));
    OpenPeople(people);
    RefuseUnlessFits(people, row);
    MaintenanceRight maintenance(directory_);
    InWriteTransaction(people, [&] {
        LocateOrRefuse(people, row.jobNo);
        if (maintenance.TakesTheLast(people, row.levelNo))
            throw AccountRefusal(kLastMaintenance);
        const QStringList before = AccountJournal::OperatorValues(people);
        people.Edit();
        people.FieldByName(Col::Name).SetAsString(row.name);
        people.FieldByName(Col::LevelNo).SetAsString(row.levelNo);
        people.FieldByName(Col::LevelName).SetAsString(row.levelName);
        people.Post();
        // As stored: a value cut to its column reads as it was kept.
        const QStringList after = AccountJournal::OperatorValues(people);
        if (after != before)
            people.Record({{},
                           JournalEvent::OperatorChanged,
                           people.FieldByName(Col::JobNo).AsString(),
                           FieldChangeDetails(AccountJournal::OperatorFields(), before, after)});
    });
}

QString TableAccountBook::ResetPassword(const QString &jobNo) {
    TTable people(QStringLiteral("Operators"));
    OpenPeople(people);
    LocateOrRefuse(people, jobNo);
    const QString password =
        NewOneTimePassword({people.FieldByName(Col::JobNo).AsString(),
                            people.FieldByName(Col::Name).AsString(), std::nullopt});
    const QString hash = HashPassword(password);
    RefuseUnlessHashFits(people, hash);
    InWriteTransaction(people, [&] {
        LocateOrRefuse(people, jobNo);
        people.Edit();
        StoreOneTimeHash(people, hash);
        people.Post();
        people.Record(
            {{}, JournalEvent::PasswordReset, people.FieldByName(Col::JobNo).AsString(), {}});
    });
    limit_.ForgetInProcess(jobNo);
    return password;
}

void TableAccountBook::Unlock(const QString &jobNo) {
    TTable people(QStringLiteral("Operators"));
    OpenPeople(people);
    auto record = [&] {
        people.Record(
            {{}, JournalEvent::OperatorUnlocked, people.FieldByName(Col::JobNo).AsString(), {}});
    };
    if (AccountLimit::HasState(people)) {
        InWriteTransaction(people, [&] {
            LocateOrRefuse(people, jobNo);
            people.Edit();
            people.FieldByName(Col::Failures).SetAsString(QStringLiteral("0"));
            people.FieldByName(Col::WaitUntil).Clear();
            people.Post();
            record();
        });
    } else {
        // Only this process's count to clear: the action is recorded all the same.
        LocateOrRefuse(people, jobNo);
        record();
    }
    limit_.ForgetInProcess(jobNo);
}

void TableAccountBook::DeleteOperator(const QString &jobNo, const QString &actingJobNo) {
    if (AsciiLower(jobNo) == AsciiLower(actingJobNo))
        throw AccountRefusal(kOwnRow);
    TTable people(QStringLiteral("Operators"));
    OpenPeople(people);
    MaintenanceRight maintenance(directory_);
    InWriteTransaction(people, [&] {
        LocateOrRefuse(people, jobNo);
        if (maintenance.TakesTheLast(people, std::nullopt))
            throw AccountRefusal(kLastMaintenance);
        const JournalEntry record{{},
                                  JournalEvent::OperatorDeleted,
                                  people.FieldByName(Col::JobNo).AsString(),
                                  FieldPairDetails(AccountJournal::OperatorFields(),
                                                   AccountJournal::OperatorValues(people))};
        people.Delete();
        people.Record(record);
    });
    limit_.ForgetInProcess(jobNo);
}
