#include "JournalTime.h"

#include "Errors.h"

#include <QRegularExpression>

namespace admin {

QDateTime ParseJournalTime(const QString &text, const QString &option) {
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:T(\\d{2}):(\\d{2})(?::(\\d{2}))?)?(Z)?$"));
    const QRegularExpressionMatch match = form.match(text);
    const QDate date =
        match.hasMatch()
            ? QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt())
            : QDate();
    const QTime time =
        match.hasMatch()
            ? QTime(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt())
            : QTime();
    if (!date.isValid() || !time.isValid())
        throw UsageError(QStringLiteral("%1 的“%2”不是时间：请写 2026-12-17、2026-12-17T08:30 或 "
                                        "2026-12-17T08:30:15（本地时间，末尾加 Z 为协调世界时）")
                             .arg(option, text));
    const bool utc = !match.captured(7).isEmpty();
    return QDateTime(date, time, utc ? Qt::UTC : Qt::LocalTime);
}

QString LocalJournalTime(const QString &stored) {
    const QDateTime moment = QDateTime::fromString(stored, Qt::ISODateWithMs);
    if (!moment.isValid() || moment.timeSpec() != Qt::UTC)
        return stored;
    return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

} // namespace admin
