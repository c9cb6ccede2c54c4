#pragma once

#include <QString>

// Whether this user can work in the system data directory: read and write the tables and
// create the engine's journal beside them. Empty when so; otherwise the message to show,
// naming the directory, what is wrong, and the group to join.
QString SystemDataDirectoryProblem(const QString &directory);
