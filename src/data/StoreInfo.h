#pragma once

#include <QString>

// What the program says of where its tables are and what keeps them ("关于").

// The store of the data directory `directory`: "表文件", or the server its service file
// names by host, port and database (never the password), read from the file without
// connecting. A service file that cannot be read is said so.
QString StoreDescription(const QString &directory);

// The version of the table engine (SQLite) the program runs on, e.g. "3.40.1".
QString TableEngineVersion();
