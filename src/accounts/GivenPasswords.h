#pragma once

#include "AccountBook.h"

// The administrator's tool's account actions, on the personnel table through the table
// objects of `directory`: on the table files, on a server read directly, and on a desk
// whose server takes these rows through its functions (which then record the change
// themselves). The values follow 工号管理's rules (OperatorValues.h).
namespace GivenPasswords {

void CheckNewOperator(const QString &directory, const AccountBook::OperatorRow &row);
void AddOperator(const QString &directory, const AccountBook::OperatorRow &row,
                 const AccountBook::GivenPassword &password);
QString SetPassword(const QString &directory, const QString &jobNo,
                    const AccountBook::GivenPassword &password);

} // namespace GivenPasswords
