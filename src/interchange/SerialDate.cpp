#include "SerialDate.h"

#include <cmath>

std::optional<QDateTime> SerialDateTime(double serial, bool system1904) {
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return std::nullopt;
    double days = std::floor(serial);
    // The seconds of the day, rounded to the second the way a spreadsheet shows them.
    qint64 seconds = std::llround((serial - days) * 86400.0);
    if (seconds >= 86400) {
        days += 1;
        seconds -= 86400;
    }
    QDate date;
    if (system1904) {
        date = QDate(1904, 1, 1).addDays(qint64(days));
    } else {
        if (days < 1)
            return std::nullopt; // serial 0 is "1900-01-00"
        if (days == 60)
            return std::nullopt; // 1900-02-29
        date = QDate(1899, 12, days < 60 ? 31 : 30).addDays(qint64(days));
    }
    if (!date.isValid() || date.year() > 9999)
        return std::nullopt;
    return QDateTime(date, QTime(0, 0).addSecs(int(seconds)));
}

QString SerialDateText(double serial, bool system1904) {
    const std::optional<QDateTime> when = SerialDateTime(serial, system1904);
    if (!when)
        return QString();
    if (when->time() == QTime(0, 0))
        return when->date().toString(QStringLiteral("yyyy-MM-dd"));
    return when->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool IsDateFormat(int id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

bool IsDateFormatCode(QStringView code) {
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            quoted = c != u'"';
            continue;
        }
        const QStringView rest = code.mid(i);
        if (c == u'"') {
            quoted = true;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i; // an escaped or padding character
        } else if (c == u'[') {
            // [h], [mm], [ss] are elapsed times; [Red] and [$-804] say nothing of dates.
            const qsizetype end = code.indexOf(u']', i);
            const QStringView inside = code.mid(i + 1, end < 0 ? -1 : end - i - 1);
            if (!inside.isEmpty() && inside.size() <= 2 &&
                QStringView(u"hHmMsS").contains(inside.front()))
                return true;
            i = end < 0 ? code.size() : end;
        } else if (c == u';') {
            break; // the first section decides
        } else if (rest.startsWith(u"General", Qt::CaseInsensitive)) {
            i += 6;
        } else if ((c == u'E' || c == u'e') && rest.size() > 1 &&
                   (rest[1] == u'+' || rest[1] == u'-')) {
            ++i; // a number's exponent
        } else if (QStringView(u"yYmMdDhHsSeE").contains(c)) {
            return true;
        }
    }
    return false;
}
