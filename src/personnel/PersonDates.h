#pragma once

#include <QDate>
#include <QString>
#include <optional>

// The personnel file's dates: stored as ISO text, "yyyy-MM-dd", or "yyyy-MM" where only the
// month is known; shown as the printed forms print them, "yyyy.MM.dd" / "yyyy.MM".

// A date as typed in a window: "yyyy.MM.dd", "yyyy-MM-dd", "yyyy/M/d", "yyyyMMdd",
// "yyyy.MM", "yyyy-MM" (and "yyyy/M"), after blanks are trimmed and full-width digits and
// marks made half-width. Gives the stored text; the empty text gives the empty text;
// std::nullopt for anything else, a day that does not exist ("2023.02.30") included.
std::optional<QString> StoredDateFromTyped(const QString &typed);

// A date as a spreadsheet cell's text may hold it: everything StoredDateFromTyped takes,
// and "yyyy年M月d日", "yyyy年M月".
std::optional<QString> StoredDateFromImported(const QString &text);

// A spreadsheet's date serial number: days since 1899-12-31 in the 1900 system (which
// counts a 1900-02-29 that never was: serial 60; refused), since 1904-01-01 in the 1904
// system. The fraction (the time of day) is dropped. std::nullopt below 1 (1900 system) or
// 0 (1904 system), or past 9999-12-31.
std::optional<QString> StoredDateFromSerial(double serial, bool system1904 = false);

// The stored text as shown: "1949.12.31", "1949.12"; text that is no stored date is shown
// as it is.
QString ShownDate(const QString &stored);

// The stored text's date; a month alone reads as its first day. A null date when it is
// no stored date.
QDate DateOfStored(const QString &stored);
// Whether `stored` holds the month only ("yyyy-MM").
bool IsStoredMonth(const QString &stored);

// The age in whole years on `on` of one born on `stored` (a month alone counts as
// born on its first day); -1 when unknown or `on` comes before the birth.
int AgeOn(const QString &stored, QDate on);
