#pragma once

#ifndef RENSHI_DATA_INTERNALS
#error "src/data/sqlite/ is private to renshi_data: include the headers at src/data's root"
#endif

#include "Journal.h"

#include <QString>

class SqliteConnection;

// The record of a write to a table file is stored in that file, in the table "日志待转"
// beside the file's own table, in the write's own commit: a commit over one file, where
// the record in the journal would make it one over two, which writes through to the disk
// nearly three times as often. Moments later the waiting records move into the journal,
// in one commit over both files, so that none is lost or moved twice. Whoever reads the
// journal, backs it up, prunes it or copies it moves them first.
namespace sqlite {

extern const QString kWaitingRecordsTable; // "日志待转"

// Inside the caller's write transaction on `connection`: `entry` into the waiting records
// of its file, the table made where it is missing.
void KeepWaitingRecord(SqliteConnection &connection, const JournalEntry &entry);

// Whether records wait in the file of `connection` (no transaction open on it).
bool RecordsWait(SqliteConnection &connection);

// With the journal attached to `connection` as "journal" and no transaction open: every
// waiting record into it, oldest first, in one write transaction over both files. Throws
// EDatabaseError, the engine's message; nothing has moved then.
void MoveWaitingRecords(SqliteConnection &connection);

// The waiting records of every table file of `directory` into its journal; nothing without
// a journal. Throws EJournalError naming the file at fault.
void MoveWaitingRecordsIn(const QString &directory);

} // namespace sqlite
