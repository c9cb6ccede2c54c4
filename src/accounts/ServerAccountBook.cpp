#include "ServerAccountBook.h"

#include "Exceptions.h"
#include "GivenPasswords.h"
#include "OneTimePassword.h"
#include "OperatorValues.h"
#include "Password.h"
#include "Schema.h"
#include "ServerPasswordChanger.h"
#include "SqlText.h"
#include "Table.h"

namespace {
const QString kEmptyJobNo = QStringLiteral("工号不能为空!");
const QString kNoSuchOperator = QStringLiteral("工号不存在!");
const QString kOwnRow = QStringLiteral("不能删除自己的工号!");

OperatorValues ValuesOf(const AccountBook::OperatorRow &row) {
    return {row.jobNo, row.name, row.levelNo, row.levelName};
}

// The server's refusal as the windows show it.
template <typename Action> void Refusable(Action action) {
    try {
        action();
    } catch (const EAccountRefused &refusal) {
        throw AccountRefusal(refusal.Message());
    }
}

// The personnel table as the functions serve it, for the widths of its columns and the
// operator's row as the tables show it.
void OpenPeople(TTable &people, const QString &directory) {
    people.SetDatabaseName(directory);
    people.SetTableName(PersonnelTable().FileName());
    people.SetReadOnly(true);
    people.Open();
}

class ServerAccountBook final : public AccountBook {
public:
    explicit ServerAccountBook(QString directory) : directory_(std::move(directory)) {}

    bool HasAccountState() override { return ServerKeepsAccounts(directory_); }

    SignInOutcome SignIn(const QString &jobNumber, const QString &password) override {
        mustChange_.reset();
        const SignInOutcome outcome = SignInAt(directory_, jobNumber, password);
        if (outcome.status == SignInOutcome::Status::SignedIn && outcome.mustChange &&
            !outcome.passwordStamp.isEmpty()) {
            mustChange_ = std::make_unique<ServerPasswordChanger>(directory_, outcome.jobNumber);
            mustChange_->AdoptMatch(outcome.passwordStamp, password);
        }
        return outcome;
    }

    bool AnswersJobNumbers() const override { return true; }
    bool JobNumberExists(const QString &jobNumber) override {
        return JobNumberExistsAt(directory_, jobNumber);
    }

    bool MarksPasswords() override { return MarksPasswordsAt(directory_); }

    std::unique_ptr<PasswordChanger> ChangerFor(const QString &jobNo) override {
        RequireAccounts();
        std::unique_ptr<ServerPasswordChanger> adopted = std::move(mustChange_);
        if (adopted && AsciiLower(adopted->JobNo()) == AsciiLower(jobNo))
            return adopted;
        return std::make_unique<ServerPasswordChanger>(directory_, jobNo);
    }

    QString AddOperator(const OperatorRow &row) override {
        RequireAccounts();
        if (row.jobNo.trimmed().isEmpty())
            throw AccountRefusal(kEmptyJobNo);
        TTable people(QStringLiteral("Operators"));
        OpenPeople(people, directory_);
        RefuseUnlessFits(people, Col::JobNo, QStringLiteral("工号"), row.jobNo);
        RefuseUnlessFits(people, row);
        const QString password = NewOneTimePassword({row.jobNo, row.name, std::nullopt});
        Refusable([&] { AddOperatorAt(directory_, ValuesOf(row), HashPassword(password)); });
        return password;
    }

    // The tool's own passwords go in through the row functions, which take the personnel
    // table's rows from an operator who may enter 系统维护 and record the change.
    void CheckNewOperator(const OperatorRow &row) override {
        GivenPasswords::CheckNewOperator(directory_, row);
    }

    void AddOperatorWith(const OperatorRow &row, const GivenPassword &password) override {
        GivenPasswords::AddOperator(directory_, row, password);
    }

    QString SetPassword(const QString &jobNo, const GivenPassword &password) override {
        return GivenPasswords::SetPassword(directory_, jobNo, password);
    }

    void UpdateOperator(const OperatorRow &row) override {
        RequireAccounts();
        TTable people(QStringLiteral("Operators"));
        OpenPeople(people, directory_);
        RefuseUnlessFits(people, row);
        Refusable([&] { UpdateOperatorAt(directory_, ValuesOf(row)); });
    }

    QString ResetPassword(const QString &jobNo) override {
        RequireAccounts();
        // The one-time password meets the rules for its owner, as on the table files.
        TTable people(QStringLiteral("Operators"));
        OpenPeople(people, directory_);
        if (!people.Locate(Col::JobNo, jobNo, loCaseInsensitive))
            throw AccountRefusal(kNoSuchOperator);
        const QString password =
            NewOneTimePassword({people.FieldByName(Col::JobNo).AsString(),
                                people.FieldByName(Col::Name).AsString(), std::nullopt});
        Refusable([&] { ResetPasswordAt(directory_, jobNo, HashPassword(password)); });
        return password;
    }

    void Unlock(const QString &jobNo) override {
        RequireAccounts();
        Refusable([&] { UnlockOperatorAt(directory_, jobNo); });
    }

    void DeleteOperator(const QString &jobNo, const QString &actingJobNo) override {
        if (AsciiLower(jobNo) == AsciiLower(actingJobNo))
            throw AccountRefusal(kOwnRow);
        RequireAccounts();
        Refusable([&] { DeleteOperatorAt(directory_, jobNo); });
    }

private:
    // A server an earlier version made signs in and serves the tables, nothing more.
    void RequireAccounts() {
        if (!ServerKeepsAccounts(directory_))
            throw EDatabaseError(QStringLiteral("服务器尚不提供此操作"));
    }

    QString directory_;
    // The change a sign-in that said mustChange may make without asking the password again.
    std::unique_ptr<ServerPasswordChanger> mustChange_;
};
} // namespace

std::unique_ptr<AccountBook> ServerAccountBookAt(const QString &directory) {
    return std::make_unique<ServerAccountBook>(directory);
}
