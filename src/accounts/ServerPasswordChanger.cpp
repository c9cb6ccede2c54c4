#include "ServerPasswordChanger.h"

#include "Exceptions.h"
#include "Password.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

ServerPasswordChanger::ServerPasswordChanger(QString directory, QString jobNo)
    : directory_(std::move(directory)), jobNo_(std::move(jobNo)), salt_(16, '\0') {
    QRandomGenerator::system()->generate(salt_.begin(), salt_.end());
}

QByteArray ServerPasswordChanger::Digest(const QString &password) const {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt_);
    hash.addData(password.toUtf8());
    return hash.result();
}

void ServerPasswordChanger::AdoptMatch(const QString &stamp, const QString &password) {
    stamp_ = stamp;
    matchedDigest_ = Digest(password);
}

bool ServerPasswordChanger::PasswordMatches(const QString &password) {
    refusal_.reset();
    stamp_.clear();
    matchedDigest_.clear();
    const OwnPasswordCheck check = CheckOwnPasswordAt(directory_, password);
    switch (check.status) {
    case OwnPasswordCheck::Status::Matches:
        AdoptMatch(check.stamp, password);
        return true;
    case OwnPasswordCheck::Status::Throttled:
        refusal_ = SignInOutcome{};
        refusal_->status = SignInOutcome::Status::Throttled;
        refusal_->secondsLeft = check.secondsLeft;
        return false;
    case OwnPasswordCheck::Status::Locked:
        refusal_ = SignInOutcome{};
        refusal_->status = SignInOutcome::Status::Locked;
        return false;
    case OwnPasswordCheck::Status::Mismatch:
        break;
    }
    return false;
}

PasswordChanger::Outcome ServerPasswordChanger::StorePassword(const QString &newPassword) {
    if (stamp_.isEmpty())
        throw Exception(QStringLiteral("修改口令前须先核对原口令"));
    if (Digest(newPassword) == matchedDigest_)
        return Outcome::SameAsOld;
    const std::optional<QString> stamp =
        StoreOwnPasswordAt(directory_, stamp_, HashPassword(newPassword));
    if (!stamp)
        return Outcome::ChangedMeanwhile;
    AdoptMatch(*stamp, newPassword);
    return Outcome::Changed;
}
