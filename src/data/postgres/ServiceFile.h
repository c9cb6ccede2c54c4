#pragma once

#ifndef RENSHI_DATA_INTERNALS
#error "src/data/postgres/ is private to renshi_data: include the headers at src/data's root"
#endif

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
} // namespace ServiceFile
