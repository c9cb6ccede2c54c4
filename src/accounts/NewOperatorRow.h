#pragma once

#include "AccountBook.h"
#include "Table.h"

#include <functional>

// A new operator's row on the personnel table, as 工号管理 and the administrator's tool
// both add one: the same refusals, the same four columns, the same journal record.
inline const QString kOperatorExists = QStringLiteral("工号已存在!");
inline const QString kNoSuchOperator = QStringLiteral("工号不存在!");
inline const QString kEmptyJobNo = QStringLiteral("工号不能为空!");

// Refuses (AccountRefusal) an empty job number, a value the table could not keep as it
// stands (OperatorValues.h) and a job number stored already (letter case ignored).
void RefuseUnlessNewOperator(TTable &people, const AccountBook::OperatorRow &row);

// Appends `row`, lets `storePassword` fill the password and the account state of the row
// in edit, posts it and records 新增操作员, inside the caller's write transaction.
void AppendOperator(TTable &people, const AccountBook::OperatorRow &row,
                    const std::function<void()> &storePassword);
