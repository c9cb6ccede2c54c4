#pragma once

#include "Journal.h"
#include "RowStore.h"
#include "Schema.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

// What a data directory holds, decided once: the table files, a database server whose
// tables are read directly, or a server reached only through its own functions (a desk).
// Every window, the account book, the journal, backups and restores, pruning and every
// `renshi-admin` command work through this object; nothing outside the data layer and the
// provisioning beside it asks which kind it is.
//
// Each call reaches the store anew: the object holds no connection of its own (a server's
// connections and sessions are the process's, kept per service file).
class DataStore {
public:
    // For the data layer and provisioning only (src/data, src/maintenance): the windows
    // and the tool ask what the store does, never what it is.
    enum class Kind { TableFiles, Server, ServerFunctions };

    virtual ~DataStore() = default;

    const QString &Directory() const { return directory_; }
    // On a server, asked of it once per service file and process (EDatabaseError when it
    // cannot be reached); OpenDataStore itself never connects.
    virtual Kind StoreKind() const = 0;

    // What keeps the tables, for 关于 and `renshi-admin list`: "表文件", or the server the
    // service file names by host, port and database (never the password), read from the
    // file without connecting. A service file that cannot be read is said so.
    virtual QString Description() const = 0;
    // Where the tables are, for messages: the data directory of the table files, or the
    // service file naming the server.
    virtual QString Location() const = 0;
    // The service file naming the server; empty on the table files.
    virtual QString ServiceFile() const = 0;
    // Where the table `def` is, for messages: its table file, or "服务器上的数据表 人员".
    virtual QString TableShown(const TableDef &def) const = 0;
    // Whether the table `def` is there to be opened; on a server it always is (a missing
    // one is the server's to say when opened).
    virtual bool HasTable(const TableDef &def) const = 0;

    // True where the tables are served only to a signed-in operator (the server's
    // functions): no hash of a password is ever read, no backup, restore or pruning is
    // made here. Throws EDatabaseError when the server cannot be asked.
    virtual bool NeedsSignIn() const = 0;

    // Opens the table `tableName` ("权限" or "权限.db").
    virtual std::unique_ptr<RowStore> OpenTable(const QString &tableName, bool readOnly) const = 0;

    // The journal (Journal.h): whether there is one; a record written on its own (nothing
    // happens without a journal; EJournalError when it cannot be written); its rows read.
    virtual bool HasJournal() const = 0;
    virtual void Record(const JournalEntry &entry) const = 0;
    virtual std::unique_ptr<JournalReader> OpenJournal(const JournalFilter &filter) const = 0;

protected:
    explicit DataStore(QString directory) : directory_(std::move(directory)) {}

private:
    QString directory_;
};

// The name of the file by which a data directory names a database server instead of
// holding the table files.
inline const QString kServerFileName = QStringLiteral("renshi-server.conf");

// The store of the data directory `directory` (as DataDirectory() gives it; empty: the
// working directory). A directory holding both a service file and table files (the
// journal's included) is refused, naming both (EDatabaseError).
std::unique_ptr<DataStore> OpenDataStore(const QString &directory);

// For provisioning (`renshi-admin server-init`, upgrade, migrate-to-server, init, demo):
// the server the service file of `directory` names, whatever table files lie beside it
// (their move to the server); nullptr where there is no service file.
std::unique_ptr<DataStore> OpenServerOf(const QString &directory);
// The path of the service file of `directory`, whether it is there or not.
QString ServiceFileIn(const QString &directory);
