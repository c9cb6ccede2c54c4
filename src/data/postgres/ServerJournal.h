#pragma once

#ifndef RENSHI_DATA_INTERNALS
#error "src/data/postgres/ is private to renshi_data: include the headers at src/data's root"
#endif

#include "Journal.h"

#include <QByteArrayList>
#include <QString>
#include <memory>

class PgConnection;

// The journal on a server whose tables the role of the service file reads directly: the
// table "日志" beside the three, of the files' columns and the hidden "行号", its row count
// kept in "变更计数" as every table's is (server-init and upgrade make it).
namespace postgres {

// The journal's table with its indexes (lower("操作员"::text COLLATE "C"), "事件", "时间")
// and counting triggers, as TableStatements makes any table.
QByteArrayList JournalTableStatements(const QString &schema);
// Whether `schema` holds the journal.
bool JournalIn(PgConnection &connection, const QString &schema);
// Writes `entry` into the journal of `schema`, in the connection's transaction if one is
// open; the server's message as it comes.
void InsertJournalRow(PgConnection &connection, const QString &schema, const JournalEntry &entry);

bool ServerHasJournal(const QString &serviceFile);
// The record on its own; nothing without a journal. The message names the journal.
void RecordOnServer(const QString &serviceFile, const JournalEntry &entry);
std::unique_ptr<JournalReader> ReadServerJournal(const QString &serviceFile,
                                                 const JournalFilter &filter);

} // namespace postgres
