#pragma once

#include "Journal.h"

#include <QString>
#include <QStringList>

namespace admin {

// The journal's rows as `renshi-admin journal` prints them: the columns in table order,
// the time as local time with milliseconds.
QStringList JournalHeader();
QStringList JournalCells(const JournalRow &row);

// One line for the terminal: the cells escaped as `list` escapes values (Printable.h),
// joined by tabs, so that a value can hold neither a tab nor a line break of its own.
QString TabSeparatedLine(const QStringList &cells);

} // namespace admin
