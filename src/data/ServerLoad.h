#pragma once

#include "BulkLoad.h"

#include <memory>

// A load into the three tables on the server that a service file names, made by
// ServerTables::Create and still empty, and into its journal. Everything goes in one
// transaction; a table that holds rows is refused (ETableHoldsRows) before anything is
// written to it (the journal's rows stay, and the loaded ones follow them), and a load
// that ends without Commit leaves the server as it was.
class ServerLoad final : public BulkLoad {
public:
    // Connects; throws EDatabaseError when the server cannot be reached or refuses.
    explicit ServerLoad(const QString &serviceFile);
    ~ServerLoad() override;
    ServerLoad(const ServerLoad &) = delete;
    ServerLoad &operator=(const ServerLoad &) = delete;

    // The server as its messages name it: host, port and database.
    QString Server() const;

    void StartTable(const TableDef &def) override;
    void Insert(const RowStore::Values &values) override;
    void FinishTable() override;
    void Commit() override;

private:
    struct State;
    std::unique_ptr<State> state_;
};
