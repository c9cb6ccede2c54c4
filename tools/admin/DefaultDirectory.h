#pragma once

#include <QString>

namespace admin {

// The directory the tool works on when it is given none: the data directory of the renshi
// program beside it, which for the installed tool is the system data directory. There the
// tool first checks that this user can work in it. Needs a QCoreApplication.
QString DefaultDirectory();

} // namespace admin
