#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

// Spreadsheet dates are numbers of days: from 1899-12-30 in the 1900 system (which counts
// a 29 February 1900 that never was, serial 60), from 1904-01-01 in the 1904 system.
// Nothing for a serial before the system's first day or after 9999-12-31.
std::optional<QDateTime> SerialDateTime(double serial, bool system1904);
// The cell text of a date: "yyyy-MM-dd", with " HH:mm:ss" when it has a time of day.
QString SerialDateText(double serial, bool system1904);

// Whether a number format shows a date or a time: the built-in formats 14–22, 27–36,
// 45–47, 50–58 (the East Asian ones), or a format code with a y, m, d, h or s outside
// quotes, brackets and escapes ("[$-804]yyyy\"年\"m\"月\"d\"日\"" is one; "0.00" is not).
bool IsDateFormat(int builtInId);
bool IsDateFormatCode(QStringView code);
