#pragma once

#ifndef RENSHI_DATA_INTERNALS
#error "src/data/backup/ is private to renshi_data: include the headers at src/data's root"
#endif

#include <QString>

namespace backup {

// Where a data directory's tables are.
struct Store {
    QString serviceFile;           // the server's service file; empty: the table files
    bool throughFunctions = false; // the service file's role reaches them only through functions
};

// Throws EDatabaseError for a directory holding both a service file and table files (the
// journal's included), naming both.
Store StoreOf(const QString &directory);

} // namespace backup
