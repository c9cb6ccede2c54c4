#pragma once

#include "Table.h"

// Runs `write` inside one write transaction of `table`: committed when it returns, rolled
// back when it or the commit throws, and the exception passed on, so that nothing is
// half-stored.
template <typename Write> void InWriteTransaction(TTable &table, Write &&write) {
    table.StartTransaction();
    try {
        write();
        table.Commit();
    } catch (...) {
        table.Rollback();
        throw;
    }
}
