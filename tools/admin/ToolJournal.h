#pragma once

#include "Journal.h"

#include <QString>

class TTable;

namespace admin {

// Who the journal says acted, for everything the tool does.
inline const QString kToolOperator = QStringLiteral("renshi-admin");

// The tool's own records: 操作员 "renshi-admin" whoever signed in with --as, the system
// user and the workstation added as every record gets them.
JournalEntry ToolEntry(const QString &event, const QString &target,
                       const QString &details = QString());

// A folder as 对象 keeps it: whole when it fits the column, else "…" and its end.
QString FolderTarget(const QString &path);

// Records `entry` with the write that `table` has under way (between StartTransaction and
// Commit): both are stored or neither. Nothing is recorded without a journal; one that
// cannot be written throws, naming it, and the caller's transaction is rolled back.
void RecordWithWrite(TTable &table, const JournalEntry &entry);

// Records `entry` on its own, for a change that is no write of a table (files put in
// place, a layout brought up to date). A journal that cannot be written is a ToolError
// naming it.
void RecordAlone(const QString &directory, const JournalEntry &entry);

// Refuses (ToolError naming it) a journal that exists in `directory` and cannot be
// written, before a change that RecordAlone is to record.
void CheckJournalWritable(const QString &directory);

} // namespace admin
