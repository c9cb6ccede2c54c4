#pragma once

#include "LegacyFormat.h"
#include "Schema.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace admin {

// How one old table becomes one SQLite table: the default layout first (its columns in
// their order, each taken from the old field of the same name, letter case ignored, but
// the account state, which the earlier system did not keep and the import fills), then
// every further old field, with an SQLite type that holds its values.
struct ImportColumn {
    QString name;
    QString type;    // declared SQL type
    int source = -1; // index of the old field; -1 for the account state
    legacy::FieldType oldType = legacy::FieldType::Alpha;
    bool isDefault = false;
};

struct ImportPlan {
    TableDef def; // the default layout's stem and indexes, with the columns below
    QVector<ImportColumn> columns;
    int passwordColumn = -1;   // index into columns: the clear text to hash
    int jobNumberColumn = -1;  // looked up ignoring case: equal numbers are a warning
    int mustChangeColumn = -1; // set for every operator with a password: it was clear text
    int failuresColumn = -1;   // no failed sign-ins yet
    QStringList keptColumns;   // further columns kept
    QStringList notes;         // widened defaults and the like, for the summary
};

// Refuses (ToolError, naming table and column) a default column that is missing or whose
// old type cannot hold the system's values, and an old field named like an account
// state's column.
ImportPlan PlanImport(const TableDef &layout, const legacy::Header &old, const QString &oldPath);

// The SQLite type for an old field kept beyond the default layout.
QString SqlTypeFor(const legacy::Field &field);

} // namespace admin
