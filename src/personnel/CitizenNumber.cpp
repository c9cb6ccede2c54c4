#include "CitizenNumber.h"

#include "HalfWidth.h"

namespace {
bool AllDigits(QStringView text) {
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !text.isEmpty();
}

QDate BirthDate(QStringView number18) {
    return QDate(number18.mid(6, 4).toInt(), number18.mid(10, 2).toInt(),
                 number18.mid(12, 2).toInt());
}
} // namespace

QChar CitizenCheckCharacter(QStringView digits17) {
    if (digits17.size() != 17 || !AllDigits(digits17))
        return {};
    static constexpr int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += (digits17[i].unicode() - '0') * weights[i];
    return QLatin1Char("10X98765432"[sum % 11]);
}

std::optional<QString> StoredCitizenNumber(const QString &typed, QDate today) {
    QString number = HalfWidth(typed).trimmed().toUpper();
    if (number.isEmpty())
        return QString();
    if (number.size() == 15) {
        if (!AllDigits(number))
            return std::nullopt;
        number = number.left(6) + QLatin1String("19") + number.mid(6);
        number += CitizenCheckCharacter(number);
    }
    if (number.size() != 18 || !AllDigits(QStringView(number).left(17)))
        return std::nullopt;
    const QDate birth = BirthDate(number);
    if (!birth.isValid() || birth > today || birth.year() < 1800)
        return std::nullopt;
    if (number[17] != CitizenCheckCharacter(QStringView(number).left(17)))
        return std::nullopt;
    return number;
}

bool IsValidCitizenNumber(const QString &typed, QDate today) {
    const auto number = StoredCitizenNumber(typed, today);
    return number && !number->isEmpty();
}

QDate BirthDateOfCitizenNumber(const QString &number) {
    const auto stored = StoredCitizenNumber(number);
    return stored && !stored->isEmpty() ? BirthDate(*stored) : QDate();
}

QString SexCodeOfCitizenNumber(const QString &number) {
    const auto stored = StoredCitizenNumber(number);
    if (!stored || stored->isEmpty())
        return {};
    return (stored->at(16).unicode() - '0') % 2 == 1 ? QStringLiteral("1") : QStringLiteral("2");
}

QString MaskedCitizenNumber(const QString &number) {
    if (number.size() <= 10)
        return QString(number.size(), QLatin1Char('*'));
    return number.left(6) + QString(number.size() - 10, QLatin1Char('*')) + number.right(4);
}
