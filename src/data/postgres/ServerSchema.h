#pragma once

#ifndef RENSHI_DATA_INTERNALS
#error "src/data/postgres/ is private to renshi_data: include the headers at src/data's root"
#endif

#include "Schema.h"

#include <QByteArrayList>
#include <QString>
#include <QStringList>

class PgConnection;

// The three tables as a database server holds them, in one schema: the columns of the
// files in the same order, after a hidden row number "行号" that gives the table order;
// text widths checked in GB18030 bytes; the case-insensitive lookups served by an index
// on lower(column COLLATE "C"), which folds ASCII letters only, as on the files; and a
// statement trigger counting each table's writes, so that a workstation notices others'
// writes with one small query.
namespace postgres {

QString DefaultSchema(); // "renshi"

// The table that counts writes and the trigger function that counts them.
QByteArrayList WriteCounterStatements(const QString &schema);
// That trigger function, made or made anew as this version has it (CREATE OR REPLACE:
// the triggers that call it stay).
QByteArray CountingFunctionStatement(const QString &schema);
// One table of `def`'s layout with its checks, index and counting trigger.
QByteArrayList TableStatements(const QString &schema, const TableDef &def);
// The journal "日志" (Journal.h's JournalTable()) with its checks, counting triggers (its
// unfiltered count is then the counter's) and indexes: on "时间", on lower("操作员"::text
// COLLATE "C") and on "事件", each going on by "行号", the order in which it is read.
QByteArrayList JournalStatements(const QString &schema);
// The journal handed to `owner`, every other role's privilege on it revoked.
QByteArrayList JournalOwnershipStatements(const QString &schema, const QString &owner);
// The triggers that count a table's writes and keep its row count, calling `function`.
QByteArrayList CountingTriggerStatements(const QByteArray &table, const QByteArray &function);
// One column's definition as a table's statement names it: its type and width check.
QByteArray ColumnDefinition(const ColumnDef &column);
// Adds `columns` at the end of `def`'s table where it lacks them (ADD COLUMN IF NOT EXISTS).
QByteArrayList AddColumnStatements(const QString &schema, const TableDef &def,
                                   const QVector<ColumnDef> &columns);
// The names of `columns` that `def`'s table in `schema` lacks (letter case ignored).
QStringList MissingColumns(PgConnection &connection, const QString &schema, const TableDef &def,
                           const QVector<ColumnDef> &columns);
// The schema, the counter and the three tables.
QByteArrayList SchemaStatements(const QString &schema);
// What a workstation's role needs: read and write rows, nothing more.
QStringList GrantStatements(const QString &schema, const QString &role);

// The schema the tables are in: the first of the connection's search path, else the default.
QString CurrentSchema(PgConnection &connection);
// Whether `schema` holds the table `name`.
bool TableIn(PgConnection &connection, const QString &schema, const QString &name);
// Those of the three tables and the write counter that `schema` holds already.
QStringList ExistingTables(PgConnection &connection, const QString &schema);
// `name` in `schema`, quoted.
QByteArray Qualified(const QString &schema, const QString &name);

} // namespace postgres
