#pragma once

#include <QDateTime>
#include <QString>

namespace admin {

// A moment as the journal command takes it: "2026-12-17" (midnight), "2026-12-17T08:30" or
// "2026-12-17T08:30:15", local time unless it ends with "Z" (then UTC). Throws UsageError
// naming `option` for any other text or a date that does not exist.
QDateTime ParseJournalTime(const QString &text, const QString &option);

// A stored journal time ("2026-12-17T15:32:36.123Z") as local time with milliseconds,
// "2026-12-17 23:32:36.123"; a text that is no such time is given back as stored.
QString LocalJournalTime(const QString &stored);

} // namespace admin
