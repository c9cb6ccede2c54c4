#pragma once

#include "AccountBook.h"

// The book of a data directory whose tables are reached only through the server's own
// functions (SignInNeeded): the server checks passwords, keeps the limit and the account
// state, and refuses every account action the signed-in operator has no right to.
std::unique_ptr<AccountBook> ServerAccountBookAt(const QString &directory);
