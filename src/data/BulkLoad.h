#pragma once

#include "RowStore.h"
#include "Schema.h"

// Rows loaded fast into a new set of tables, one table after another: what an import of
// the earlier system's tables and a copy onto a server do. Each table takes its rows
// through one insert statement, all in one transaction. Nothing of a load is kept unless
// Commit ends it.
// Every failure is an EDatabaseError with the store's own message.
class BulkLoad {
public:
    virtual ~BulkLoad() = default;

    // Starts `def`'s table; Insert then takes its rows.
    virtual void StartTable(const TableDef &def) = 0;
    // One row, its values in the order of the started table's columns (a null QVariant:
    // no value).
    virtual void Insert(const RowStore::Values &values) = 0;
    // Ends the table started last.
    virtual void FinishTable() = 0;
    // Keeps every table loaded.
    virtual void Commit() = 0;
};
