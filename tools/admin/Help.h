#pragma once

#include <QString>

namespace admin {

QString GeneralHelp();
QString CommandHelp(const QString &command);

} // namespace admin
