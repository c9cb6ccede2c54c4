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

// The operator the benchmarks sign in as on a desk's directory, and its password.
inline const QString kBenchOperator = QStringLiteral("bench");
inline const QString kBenchPassword = QStringLiteral("Bench-pass-1");
// An operator whose account 20 failed sign-ins have locked (its password kBenchPassword).
inline const QString kLockedOperator = QStringLiteral("locked");

// Makes `deskDirectory` a desk's data directory on the data set of `serverDirectory`
// (made by MakeServerTables): the schema handed to the server's functions as upgrade does
// it, the operator kBenchOperator added under the last permission row (all flags True)
// unless there is one, and a service file naming the workstations' role "bench_desk".
// Throws EDatabaseError.
void MakeDeskDirectory(const QString &serverDirectory, const QString &deskDirectory);

// Drops the journal of the data set of `serverDirectory`, as a server of an earlier version
// has none: the server's functions then record nothing. Throws EDatabaseError.
void DropServerJournal(const QString &serverDirectory);

// Signs kBenchOperator in where the directory's tables are reached through the server's
// functions; elsewhere nothing happens. Exits the program when the sign-in fails.
void SignInWhereNeeded(const QString &directory);
