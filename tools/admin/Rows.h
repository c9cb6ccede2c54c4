#pragma once

#include "Schema.h"
#include "Table.h"

#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

class Exception;

namespace admin {

// A column and the value to store in it: text for a text column; for a flag, a bool or
// a null QVariant for no value.
struct ColumnValue {
    QString column;
    QVariant value;
};
using RowValues = QVector<ColumnValue>;

// The directory as given, checked to exist, with a trailing separator.
QString CheckedDirectory(const QString &directory);

// Opens `def`'s file in `directory` for writing; a missing, broken or read-only file is a
// ToolError naming the file.
std::unique_ptr<TTable> OpenForWriting(const QString &directory, const TableDef &def);

// Opens `def`'s file in `directory` read-only; a missing or broken file throws the data
// layer's Exception, for the caller to report in its own way.
std::unique_ptr<TTable> OpenForReading(const QString &directory, const TableDef &def);

// Creates the files of `defs` in `directory`, all or none: a half-made data directory
// would fail later in a confusing way. A failure is a ToolError; nothing is left behind.
void CreateTableFiles(const QString &directory, const QVector<TableDef> &defs);

// Refuses (ToolError) values that the columns would not keep whole: text longer than the
// column's width in GB18030 bytes, control characters, a text for a flag column or a
// missing column. Writes nothing.
void CheckRow(TTable &table, const RowValues &values);

// Checks, then stores a new row after the last one.
void AppendRow(TTable &table, const RowValues &values);

// Checks, then stores the values into the current row.
void UpdateCurrentRow(TTable &table, const RowValues &values);

// True when a row's `column` equals `value`, letter case ignored.
bool HasRow(TTable &table, const QString &column, const QString &value);

// Runs `work` inside one write transaction of `table` (see TTable::StartTransaction):
// committed when it returns, rolled back when it throws. Checks that a write relies on
// (no such row yet) go inside, so that another run of the tool cannot slip in between.
void InWriteTransaction(TTable &table, const std::function<void()> &work);

// The number of stored rows; throws the data layer's error when they cannot be counted.
int CountRows(TTable &table);

// The data layer's message, with the operating system's reason where there is one.
QString WithSystemReason(const Exception &error);
// " (reason)" for a system error number, empty for 0.
QString SystemReason(int systemError);

// Length of `text` in GB18030 bytes, the measure of a column's width.
int Gb18030Length(const QString &text);

} // namespace admin
