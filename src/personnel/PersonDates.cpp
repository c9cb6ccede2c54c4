#include "PersonDates.h"

#include "HalfWidth.h"

#include <QRegularExpression>
#include <cmath>

namespace {
QString Stored(int year, int month, int day) {
    if (year < 1 || year > 9999)
        return {};
    if (day == 0) {
        if (month < 1 || month > 12)
            return {};
        return QStringLiteral("%1-%2")
            .arg(year, 4, 10, QLatin1Char('0'))
            .arg(month, 2, 10, QLatin1Char('0'));
    }
    const QDate date(year, month, day);
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// year, separator, month and an optional day with the same separator; or eight digits.
std::optional<QString> FromPattern(const QString &text, const QRegularExpression &pattern) {
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString stored = Stored(match.captured(QStringLiteral("y")).toInt(),
                                  match.captured(QStringLiteral("m")).toInt(),
                                  match.captured(QStringLiteral("d")).toInt());
    if (stored.isEmpty())
        return std::nullopt;
    return stored;
}
} // namespace

std::optional<QString> StoredDateFromTyped(const QString &typed) {
    const QString text = HalfWidth(typed).trimmed();
    if (text.isEmpty())
        return QString();
    static const QRegularExpression separated(
        QStringLiteral(R"(^(?<y>\d{4})(?<s>[.\-/])(?<m>\d{1,2})(?:\k<s>(?<d>\d{1,2}))?$)"));
    static const QRegularExpression compact(
        QStringLiteral(R"(^(?<y>\d{4})(?<m>\d{2})(?<d>\d{2})$)"));
    if (auto stored = FromPattern(text, separated))
        return stored;
    return FromPattern(text, compact);
}

std::optional<QString> StoredDateFromImported(const QString &text) {
    if (auto stored = StoredDateFromTyped(text))
        return stored;
    static const QRegularExpression chinese(
        QStringLiteral(R"(^(?<y>\d{4})\s*年\s*(?<m>\d{1,2})\s*月(?:\s*(?<d>\d{1,2})\s*日)?$)"));
    return FromPattern(HalfWidth(text).trimmed(), chinese);
}

std::optional<QString> StoredDateFromSerial(double serial, bool system1904) {
    if (!std::isfinite(serial))
        return std::nullopt;
    const qint64 days = qint64(std::floor(serial));
    QDate date;
    if (system1904) {
        if (days < 0 || days > 3000000)
            return std::nullopt;
        date = QDate(1904, 1, 1).addDays(days);
    } else {
        // Serial 60 is the 29th of February 1900, a day the 1900 system counts and the
        // calendar has not; the days after it are one further on than they seem.
        if (days < 1 || days == 60 || days > 3000000)
            return std::nullopt;
        date = QDate(1899, 12, 31).addDays(days < 60 ? days : days - 1);
    }
    if (!date.isValid() || date.year() > 9999)
        return std::nullopt;
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

bool IsStoredMonth(const QString &stored) {
    static const QRegularExpression month(QStringLiteral(R"(^\d{4}-\d{2}$)"));
    return month.match(stored).hasMatch() && DateOfStored(stored).isValid();
}

QDate DateOfStored(const QString &stored) {
    static const QRegularExpression iso(QStringLiteral(R"(^(\d{4})-(\d{2})(?:-(\d{2}))?$)"));
    const auto match = iso.match(stored);
    if (!match.hasMatch())
        return {};
    const int day = match.captured(3).isEmpty() ? 1 : match.captured(3).toInt();
    return QDate(match.captured(1).toInt(), match.captured(2).toInt(), day);
}

QString ShownDate(const QString &stored) {
    if (!DateOfStored(stored).isValid())
        return stored;
    return QString(stored).replace(QLatin1Char('-'), QLatin1Char('.'));
}

int AgeOn(const QString &stored, QDate on) {
    const QDate birth = DateOfStored(stored);
    if (!birth.isValid() || !on.isValid() || on < birth)
        return -1;
    int age = on.year() - birth.year();
    if (on.month() < birth.month() || (on.month() == birth.month() && on.day() < birth.day()))
        --age;
    return age;
}
