#pragma once

#include "BulkLoad.h"
#include "Journal.h"

#include <memory>

// A load into the three tables on the server that a service file names, made by
// ServerTables::Create, and into its journal. Everything goes in one transaction, and a
// load that ends without Commit leaves the server as it was. Into empty tables, a table
// that holds rows is refused (ETableHoldsRows) before anything is written to it (the
// journal's rows stay, and the loaded ones follow them); replacing, each table's rows are
// deleted as it starts.
class ServerLoad final : public BulkLoad {
public:
    enum class Into { EmptyTables, ReplacedRows };

    // Connects; throws EDatabaseError when the server cannot be reached or refuses.
    explicit ServerLoad(const QString &serviceFile, Into into = Into::EmptyTables);
    ~ServerLoad() override;
    ServerLoad(const ServerLoad &) = delete;
    ServerLoad &operator=(const ServerLoad &) = delete;

    // The server as its messages name it: host, port and database.
    QString Server() const;
    // Whether the schema holds the table `stem` (the journal's, say).
    bool HasTable(const QString &stem);

    // Records `entry` in the schema's journal, in the load's transaction: it is kept only
    // with the rows. Nothing where there is no journal. Throws EDatabaseError naming the
    // journal.
    void Record(const JournalEntry &entry);

    void StartTable(const TableDef &def) override;
    void Insert(const RowStore::Values &values) override;
    void FinishTable() override;
    void Commit() override;

private:
    struct State;
    std::unique_ptr<State> state_;
};
