#pragma once

#ifndef RENSHI_DATA_INTERNALS
#error "src/data/sqlite/ is private to renshi_data: include the headers at src/data's root"
#endif

#include <QString>

// The engine's own messages, in Chinese and naming the table file. They carry no table
// object's name: they are about the file, not the object.
namespace EngineMessage {
QString Missing(const QString &path);
QString WithoutTable(const QString &path, const QString &table);
QString WithoutRowNumbers(const QString &path, const QString &table);
QString RowGone(const QString &path);
// The directory holding the table may not be written, so no journal can be made beside it.
QString DirectoryNotWritable(const QString &path);
// A write was cut off; only a program that may write the file and its directory can
// put the table back as it was before that write.
QString NeedsRecovery(const QString &path);
// The file was replaced or removed since the table was opened.
QString Replaced(const QString &path);
// A link, FIFO, socket or device where a table file (or its journal) should be.
QString NotRegularFile(const QString &path);
// A virtual table (or one of its own storage tables) under the table's name.
QString NotPlainTable(const QString &path, const QString &table);
// More rows than positions can count.
QString TooManyRows(const QString &path);
// The message for an SQLite result code (extended codes understood).
QString ForResult(int resultCode, const QString &path);
} // namespace EngineMessage
