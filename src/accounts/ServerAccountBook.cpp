#include "ServerAccountBook.h"

#include "Exceptions.h"

namespace {
class ServerAccountBook final : public AccountBook {
public:
    explicit ServerAccountBook(QString directory) : directory_(std::move(directory)) {}

    bool HasAccountState() override { return true; }
    SignInOutcome SignIn(const QString &jobNumber, const QString &password) override {
        return SignInAt(directory_, jobNumber, password);
    }
    std::unique_ptr<PasswordChanger> ChangerFor(const QString &) override { NotYet(); }
    QString AddOperator(const OperatorRow &) override { NotYet(); }
    void UpdateOperator(const OperatorRow &) override { NotYet(); }
    QString ResetPassword(const QString &) override { NotYet(); }
    void Unlock(const QString &) override { NotYet(); }
    void DeleteOperator(const QString &, const QString &) override { NotYet(); }

private:
    [[noreturn]] static void NotYet() {
        throw EDatabaseError(QStringLiteral("服务器尚不提供此操作"));
    }
    QString directory_;
};
} // namespace

std::unique_ptr<AccountBook> ServerAccountBookAt(const QString &directory) {
    return std::make_unique<ServerAccountBook>(directory);
}
