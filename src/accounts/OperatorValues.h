#pragma once

#include "AccountBook.h"
#include "Table.h"

// Refuses (AccountRefusal) a value of 工号管理's dialog that the personnel table open in
// `people` could not keep as it stands: a control character or half a surrogate pair, a character
// outside GBK, or text the column would cut (a job number cut is another job number). `label` names
// the column as the windows do.
void RefuseUnlessFits(TTable &people, const QString &column, const QString &label,
                      const QString &value);
// The name and the identity of `row`.
void RefuseUnlessFits(TTable &people, const AccountBook::OperatorRow &row);
