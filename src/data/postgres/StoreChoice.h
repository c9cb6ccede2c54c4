#pragma once

#ifndef RENSHI_DATA_INTERNALS
#error "src/data/postgres/ is private to renshi_data: include the headers at src/data's root"
#endif

#include <QString>

namespace postgres {

// Whether the role of the service file at `serviceFile` reaches the tables through the
// server's functions (FunctionStore) rather than directly (TableStore): a role with the
// rights of the tables' owner (superusers included) uses the tables; any other role uses
// the functions where the server has them, else the tables as before. Asked once per
// service file (as it is now on disk) and process.
bool UsesServerFunctions(const QString &serviceFile);

} // namespace postgres
