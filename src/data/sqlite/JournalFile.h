#pragma once

#ifndef RENSHI_DATA_INTERNALS
#error "src/data/sqlite/ is private to renshi_data: include the headers at src/data's root"
#endif

#include "Journal.h"

#include <QString>
#include <memory>

class SqliteConnection;

// The journal of a directory of table files: "日志.db" beside the three, a table file like
// them (the same checks, modes and settings), with its row count kept in it.
namespace sqlite {

QString JournalPath(const QString &directory);
// Whether anything is at `path`: a journal there that is no regular file is still one,
// and refused when it is used. Throws when the directory cannot be asked.
bool JournalExists(const QString &path);
// Refuses a journal whose "日志" in the connection's schema `schema` is missing or no
// plain table; `path` names it.
void RefuseUnlessJournalTable(SqliteConnection &connection, const char *schema,
                              const QString &path);
// Opens `connection` on the journal at `path` for a write transaction of its own: the
// table refused as above, each commit written through to the disk.
void OpenJournalToWrite(SqliteConnection &connection, const QString &path);
// Attaches the journal at `path` to `connection` as "journal", with the checks of a table
// file and a rollback journal written through to the disk (what makes a commit over both
// files atomic). Throws EDatabaseError naming the journal; nothing is left attached then.
void AttachJournalFile(SqliteConnection &connection, const QString &path);
// Inserts `entry` into the journal table `table` (a quoted name, maybe with its schema)
// through `connection`, inside the transaction the caller holds.
void InsertJournalRow(SqliteConnection &connection, const QByteArray &table,
                      const JournalEntry &entry);
// The record on its own, in a write transaction of its own; the message names the journal.
void RecordInJournalFile(const QString &path, const JournalEntry &entry);
std::unique_ptr<JournalReader> ReadJournalFile(const QString &path, const JournalFilter &filter);

} // namespace sqlite
