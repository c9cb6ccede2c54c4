#pragma once

#include "PasswordChanger.h"

#include <QByteArray>

// The signed-in operator's password change on a server that keeps the accounts: the server
// checks the old password under the limit on failed sign-ins and stores the new hash by a
// compare-and-set on the stamp of the value it matched; the hash is made here, so that its
// cost is the program's. The password matched is kept only as a salted digest, to tell
// SameAsOld.
class ServerPasswordChanger final : public PasswordChanger {
public:
    ServerPasswordChanger(QString directory, QString jobNo);
    // The sign-in that said mustChange matched `password`, whose stored value `stamp` names.
    void AdoptMatch(const QString &stamp, const QString &password);

    QString JobNo() const override { return jobNo_; }
    bool PasswordMatches(const QString &password) override;
    std::optional<SignInOutcome> LimitRefusal() const override { return refusal_; }
    Outcome StorePassword(const QString &newPassword) override;

private:
    QByteArray Digest(const QString &password) const;

    QString directory_;
    QString jobNo_;
    QByteArray salt_;
    QString stamp_; // empty: nothing matched
    QByteArray matchedDigest_;
    std::optional<SignInOutcome> refusal_;
};
