#pragma once

#ifndef RENSHI_DATA_INTERNALS
#error "src/data/postgres/ is private to renshi_data: include the headers at src/data's root"
#endif

#include "ServerMessages.h"

#include <QString>

// The service file by which a data directory names its server. libpq reads it; this only
// refuses one that holds a password other users may read, and points libpq at it.
namespace ServiceFile {
// Throws EDatabaseError when the file cannot be read, or holds a password while its mode
// lets the group or others read it.
void Check(const QString &path);
// Makes libpq read the section [renshi] from `path` and from no other service file.
void Use(const QString &path);
inline const char *kService = "renshi";
// The server the section [renshi] of `path` names, read as libpq reads it (the first value
// of a keyword counts; what the file leaves out comes from PGHOST, PGPORT and PGDATABASE,
// then libpq's defaults), without connecting. The password is never read. Throws
// EDatabaseError when the file cannot be read or has no such section.
ServerName Named(const QString &path);
} // namespace ServiceFile
