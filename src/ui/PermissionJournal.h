#pragma once

#include "Table.h"

// What the permission window's tables record in the journal with each change they store
// (Journal.h gives the details' text): the permission table 修改权限 (all six flags, before
// and after), the identity table 新增身份, 修改身份 and 删除身份, and the personnel table, in
// the operators' grid, 删除工号 (新增工号 and 修改工号 for any other change it stores).
JournalRule PermissionRowRule();
JournalRule IdentityRule();
JournalRule OperatorRowRule();
