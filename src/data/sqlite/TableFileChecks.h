#pragma once

#ifndef RENSHI_DATA_INTERNALS
#error "src/data/sqlite/ is private to renshi_data: include the headers at src/data's root"
#endif

#include <QString>
#include <sys/types.h>

struct sqlite3;

// What a table file must be before the engine touches it, and how every connection to one
// is set up, so that a hand-edited or hostile file stays data.
namespace TableFileChecks {

// Refuses (EDatabaseError) anything at `path` but a regular file: a missing file, a
// directory, a symbolic link, a FIFO, a socket or a device. The journal files the engine
// would open beside it must be regular files too when they exist: a FIFO there would block
// the first read forever.
void RefuseUnlessRegularFile(const QString &path);

// The path to hand the engine: the file's name in the canonical form of its directory, so
// that a directory reached through a link still works while the file itself may not be one.
QString PathToOpen(const QString &path);

// The defensive settings, on a connection just opened: no writes to the schema or the raw
// pages, functions in triggers and views only when harmless, double-quoted text never read
// as a string. Returns the SQLite result code of the first setting that failed.
int HardenConnection(sqlite3 *db);

// The mode of a new table file in `directory`: 0600, or 0660 in a directory with the
// set-group-ID bit (the shared data directory, whose files take its group).
mode_t NewTableFileMode(const QString &directory);

} // namespace TableFileChecks
