#pragma once

#ifndef RENSHI_DATA_INTERNALS
#error "src/data/postgres/ is private to renshi_data: include the headers at src/data's root"
#endif

#include "DataStore.h"

namespace postgres {

// A data directory whose service file names a database server: its tables read directly
// (TableStore), or, for a role without the owner's rights where the server has its
// functions, only through those (FunctionStore). Which of the two is asked of the server
// when first needed.
class ServerStore final : public DataStore {
public:
    ServerStore(const QString &directory, QString serviceFile)
        : DataStore(directory), serviceFile_(std::move(serviceFile)) {}

    Kind StoreKind() const override;
    QString Description() const override;
    QString Location() const override { return serviceFile_; }
    QString ServiceFile() const override { return serviceFile_; }
    QString TableShown(const TableDef &def) const override;
    bool HasTable(const TableDef &) const override { return true; }
    bool NeedsSignIn() const override;
    std::unique_ptr<RowStore> OpenTable(const QString &tableName, bool readOnly) const override;
    bool HasJournal() const override;
    void Record(const JournalEntry &entry) const override;
    std::unique_ptr<JournalReader> OpenJournal(const JournalFilter &filter) const override;

private:
    QString serviceFile_;
};

} // namespace postgres
