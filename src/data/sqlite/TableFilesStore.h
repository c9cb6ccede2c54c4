#pragma once

#ifndef RENSHI_DATA_INTERNALS
#error "src/data/sqlite/ is private to renshi_data: include the headers at src/data's root"
#endif

#include "DataStore.h"

namespace sqlite {

// A data directory holding one table file per table and the journal's file 日志.db.
class TableFilesStore final : public DataStore {
public:
    explicit TableFilesStore(const QString &directory) : DataStore(directory) {}

    Kind StoreKind() const override { return Kind::TableFiles; }
    QString Description() const override;
    QString Location() const override;
    QString ServiceFile() const override { return {}; }
    QString TableShown(const TableDef &def) const override;
    bool HasTable(const TableDef &def) const override;
    bool NeedsSignIn() const override { return false; }
    std::unique_ptr<RowStore> OpenTable(const QString &tableName, bool readOnly) const override;
    bool HasJournal() const override;
    void Record(const JournalEntry &entry) const override;
    std::unique_ptr<JournalReader> OpenJournal(const JournalFilter &filter) const override;

    // "权限" and "权限.db" name one file.
    static QString FileNameOf(const QString &tableName);
};

// The version of the table engine the program runs on, e.g. "3.40.1".
QString EngineVersion();

} // namespace sqlite
