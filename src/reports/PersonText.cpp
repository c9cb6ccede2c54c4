#include "PersonText.h"

#include <QRegularExpression>

namespace reports {
namespace {

// "yyyy-MM" or "yyyy-MM-dd": its year, month and day (0 where only the month is known).
bool Parts(const QString &isoDate, int &year, int &month, int &day) {
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{2})(?:-(\\d{2}))?$"));
    const QRegularExpressionMatch match = form.match(isoDate.trimmed());
    if (!match.hasMatch())
        return false;
    year = match.captured(1).toInt();
    month = match.captured(2).toInt();
    day = match.captured(3).isEmpty() ? 0 : match.captured(3).toInt();
    return month >= 1 && month <= 12;
}

QString ShownValue(const QString &value, const PersonColumn &column, const CodeNames &names) {
    if (value.isEmpty())
        return {};
    if (column.kind == PersonColumnKind::Code && names) {
        const QString name = names(column.dictionary, value);
        return name.isEmpty() ? value : name;
    }
    if (column.kind == PersonColumnKind::Date)
        return MonthText(value);
    return value;
}

} // namespace

QString MonthText(const QString &isoDate) {
    int year, month, day;
    if (!Parts(isoDate, year, month, day))
        return isoDate;
    return QStringLiteral("%1.%2").arg(year, 4, 10, QChar(u'0')).arg(month, 2, 10, QChar(u'0'));
}

int AgeOn(const QString &isoDate, const QDate &on) {
    int year, month, day;
    if (!Parts(isoDate, year, month, day) || !on.isValid())
        return -1;
    int age = on.year() - year;
    if (on.month() < month || (on.month() == month && day > 0 && on.day() < day))
        --age;
    return age < 0 ? -1 : age;
}

QString Shown(const PersonRecord &person, person::Column column, const CodeNames &names) {
    return ShownValue(person.value(column), PersonColumns().at(column), names);
}

QString ShownRowValue(const QStringList &row, int column, const QVector<PersonColumn> &columns,
                      const CodeNames &names) {
    return ShownValue(row.value(column), columns.at(column), names);
}

} // namespace reports
