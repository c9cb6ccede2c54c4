#pragma once

#ifndef RENSHI_DATA_INTERNALS
#error "src/data/postgres/ is private to renshi_data: include the headers at src/data's root"
#endif

#include "ServerMessages.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace postgres {

struct ServerCopy {
    ServerName server;
    QString schema;
    QDateTime moment;   // of the rows copied, by the server's clock
    QStringList tables; // in the order copied: 人员, 身份, 权限, then 日志 where there is one
};

// Copies the tables of the server that `serviceFile` names, read directly, into new table
// files in `directory` in the files' layout (CreateTableFile and a bulk load, each table in
// its order), all read in one REPEATABLE READ, READ ONLY transaction: the rows of one
// moment, whatever the desks write meanwhile. The journal too where the schema has one; a
// column the server's table lacks (an earlier version's) stays without a value. `progress`
// is told the rows copied of all there are; false stops the copy (EBackupCancelled).
// Throws EDatabaseError with the server's message; the files of a copy that failed are
// removed.
ServerCopy CopyServerTables(const QString &serviceFile, const QString &directory,
                            const std::function<bool(qint64 done, qint64 total)> &progress);

} // namespace postgres
