#pragma once

#include "Schema.h"

#include <QStringList>
#include <QVector>

// Brings the table of `def` in its file in `directory` up to a later layout: of `columns`,
// those the table lacks (names compared ignoring letter case) are added at its end, in
// their order, each by ALTER TABLE ADD COLUMN, all in one write transaction. The rows and
// the other columns stay as they are; on any failure nothing is added. Returns the names
// added: none when the table has them all already, and then nothing is written.
// Throws EDatabaseError with the engine's message naming the file: a missing, damaged or
// read-only file, one without the table, a lock held past the busy timeout.
QStringList AddMissingColumns(const QString &directory, const TableDef &def,
                              const QVector<ColumnDef> &columns);
