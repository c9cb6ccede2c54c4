#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Comma-separated values as RFC 4180 has them, for the spreadsheets the journal is read
// in: fields separated by ",", each record ended by CR LF, a field holding a comma, a
// quote or a line break enclosed in quotes with its quotes doubled. A field that starts
// with "=", "+", "-", "@", a tab or a carriage return gets a leading "'", so that a
// spreadsheet takes it as text and never as a formula; so does one that starts with such a
// mark already ("'=x"), so that a reader taking the marks off gets every text back.

// One field as it is written.
QString CsvField(const QString &value);
// Whether a value gets the leading "'" when written.
bool CsvNeedsMark(const QString &value);
// A field's text as it was before CsvField() marked it (its quotes already taken off).
QString CsvUnmarked(const QString &field);
// One record, with its CR LF.
QString CsvRecord(const QStringList &values);

// Written before the first record of a UTF-8 file, so that spreadsheets read it as UTF-8
// (the Chinese texts would come out garbled otherwise).
inline const QByteArray kCsvUtf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");
