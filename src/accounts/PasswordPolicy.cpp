#include "PasswordPolicy.h"

#include "CommonPasswords.h"
#include "WipeBytes.h"

#include <QByteArray>
#include <QStringList>
#include <vector>
#include <zxcvbn.h>

namespace {

// Characters as the operator counts them: a character outside the Basic Multilingual
// Plane is one, not two UTF-16 units.
int CharacterCount(const QString &text) {
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isLowSurrogate())
            ++count;
    }
    return count;
}

// The owner's word to look for, or the empty text when it is too short to be one.
QString OwnWord(const QString &value) {
    const QString word = value.trimmed();
    return CharacterCount(word) >= PasswordRules::ShortestOwnWord ? word : QString();
}

bool Contains(const QString &password, const QString &ownValue) {
    const QString word = OwnWord(ownValue);
    return !word.isEmpty() && password.contains(word, Qt::CaseInsensitive);
}

// The estimator's score bands as entropy: log2 of 10^3, 10^6, 10^8 and 10^10 guesses.
constexpr double kBandFloors[] = {9.965784284662087, PasswordRules::MinimumEntropyBits,
                                  26.575424759098897, 33.219280948873624};

int BandOf(double bits) {
    int band = 0;
    for (double floor : kBandFloors) {
        if (bits >= floor)
            ++band;
    }
    return band;
}

// The rules other than the estimate and the confirmation.
PasswordRefusal RuleRefusal(const QString &password, const PasswordOwner &owner) {
    if (CharacterCount(password) < PasswordRules::MinimumLength)
        return PasswordRefusal::TooShort;
    if (owner.oldPassword && password == *owner.oldPassword)
        return PasswordRefusal::SameAsOld;
    if (Contains(password, owner.jobNo))
        return PasswordRefusal::ContainsJobNo;
    if (Contains(password, owner.name))
        return PasswordRefusal::ContainsName;
    return PasswordRefusal::None;
}

} // namespace

double EstimatedEntropyBits(const QString &password, const PasswordOwner &owner) {
    QByteArray bytes = password.toUtf8();
    // The estimator reads up to the first NUL; a NUL typed into the box must not hide
    // what follows it.
    bytes.replace('\0', '\x01');
    QByteArray jobNo = OwnWord(owner.jobNo).toUtf8();
    QByteArray name = OwnWord(owner.name).toUtf8();
    std::vector<const char *> dictionary;
    for (const QByteArray *word : {&jobNo, &name}) {
        if (!word->isEmpty())
            dictionary.push_back(word->constData());
    }
    for (const char *common : CommonChinesePasswords())
        dictionary.push_back(common);
    dictionary.push_back(nullptr);
    const double bits = ZxcvbnMatch(bytes.constData(), dictionary.data(), nullptr);
    WipeBytes(bytes);
    return bits;
}

PasswordRefusal FirstRefusal(const QString &password, const QString &confirmation,
                             const PasswordOwner &owner) {
    if (password != confirmation)
        return PasswordRefusal::Mismatch;
    if (const PasswordRefusal refusal = RuleRefusal(password, owner);
        refusal != PasswordRefusal::None)
        return refusal;
    if (EstimatedEntropyBits(password, owner) < PasswordRules::MinimumEntropyBits)
        return PasswordRefusal::TooGuessable;
    return PasswordRefusal::None;
}

int StrengthBand(const QString &password, const PasswordOwner &owner) {
    if (password.isEmpty())
        return 0;
    const int band = BandOf(EstimatedEntropyBits(password, owner));
    return RuleRefusal(password, owner) == PasswordRefusal::None ? band : qMin(band, 1);
}

QString RefusalMessage(PasswordRefusal refusal) {
    switch (refusal) {
    case PasswordRefusal::None:
        return {};
    case PasswordRefusal::Mismatch:
        return QStringLiteral("两次输入的新口令不一致!");
    case PasswordRefusal::TooShort:
        return QStringLiteral("新口令至少要 8 个字符!");
    case PasswordRefusal::SameAsOld:
    case PasswordRefusal::ContainsJobNo:
    case PasswordRefusal::ContainsName:
    case PasswordRefusal::TooGuessable:
        return QStringLiteral("新口令太容易被猜到，请换一个!");
    }
    return {};
}
