#include "OneTimePassword.h"

#include "Exceptions.h"

#include <sodium.h>

namespace {
constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";
constexpr int kAttempts = 100;

QString Drawn() {
    QString password;
    password.reserve(OneTimePasswordLength);
    for (int i = 0; i < OneTimePasswordLength; ++i)
        password += QLatin1Char(kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)]);
    return password;
}
} // namespace

QString NewOneTimePassword(const PasswordOwner &owner) {
    if (sodium_init() < 0)
        throw Exception(QStringLiteral("无法初始化口令校验"));
    // About 70 bits: a draw breaks a rule only when it happens to hold the owner's job
    // number or name, or looks like a word; the next draw is as good.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const QString password = Drawn();
        if (FirstRefusal(password, password, owner) == PasswordRefusal::None)
            return password;
    }
    throw Exception(QStringLiteral("无法生成符合规则的口令"));
}
