#pragma once

#include "Rows.h"

#include <QString>
#include <QStringList>

namespace admin {

// The account state's columns (Schema.h: AccountStateColumns) as the tool writes them. A
// personnel table without some of them works as before: the tool writes those it has and
// says where a command needs one that is missing.

// The account state's columns that `table` lacks, in their order.
QStringList MissingAccountState(TTable &table);

// "<where> 缺少账户状态列（须改口令、…）": the start of every message about them.
QString AccountStateMissingText(const QString &where, const QStringList &missing);
// "renshi-admin upgrade 可以加上", which ends those messages.
QString UpgradeHint();

// The personnel table of `directory` as the messages name it: its file, or the server's
// table where the directory names a server.
QString PersonnelShown(const QString &directory);

// The state a new password starts: "须改口令" as asked, no failed sign-ins, no wait. Only
// the columns `table` holds; with `mustChange` the table must hold "须改口令" (ToolError).
RowValues StateOfNewPassword(TTable &table, const QString &directory, bool mustChange);
// The state an unlocked account has: no failed sign-ins, no wait. ToolError when `table`
// lacks either column.
RowValues StateOfUnlocked(TTable &table, const QString &directory);

} // namespace admin
