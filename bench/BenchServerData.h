#pragma once

#include <QString>

// The bench data sets on the local server that scripts/bench starts (RENSHI_TEST_PGHOST,
// a Unix socket; RENSHI_TEST_PGPORT, RENSHI_TEST_PGDATABASE). Each data set lives in a
// schema of its own, named by the service file of its data directory.

// The server's socket directory, empty when no server was started.
QString BenchServerHost();

// Makes `directory` a data directory naming schema `schema` of the bench database, and
// fills the three tables there (dropped first if they exist) as the files of BenchData:
// `people` operators "E0000000", … with the same fixed hash, `levels` permission rows
// "P0000000", … with every flag True, and an empty identity table. The rows are made by
// the server itself in one statement per table, which is quicker than any client-side
// copy. Throws EDatabaseError.
void MakeServerTables(const QString &directory, const QString &schema, int people, int levels);
