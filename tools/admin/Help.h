#pragma once

#include <QString>

namespace admin {

QString GeneralHelp();
QString CommandHelp(const QString &command);
// "renshi-admin" and the version of the program it belongs to.
QString VersionText();

} // namespace admin
