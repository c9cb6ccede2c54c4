#pragma once

#include "Schema.h"

#include <QString>
#include <QVector>

namespace admin {

// The four tables the tool makes on the table files: the three of AllTables() and the
// journal, in that order.
QVector<TableDef> TablesWithJournal();

// The journal's file in `directory`.
QString JournalFile(const QString &directory);

// "日志表不存在；renshi-admin upgrade 可以添加": what list and journal say of a data
// directory an earlier version made.
QString JournalMissingText();

} // namespace admin
