#pragma once

#ifndef RENSHI_DATA_INTERNALS
#error "src/data/backup/ is private to renshi_data: include the headers at src/data's root"
#endif

#include "Backup.h"

#include <QByteArray>
#include <QString>

// The manifest of a backup as its file holds it (JSON, UTF-8).
namespace backup {

// "renshi" and this program's version.
QString ProgramVersion();

QByteArray ManifestJson(const BackupManifest &manifest);

// Reads the manifest of the backup `folder` from its file's `json`. What a manifest may
// name is fixed: the three tables, and the journal, each under its own file name, so that
// no text in it ever becomes a path. Throws EDatabaseError naming the folder: not JSON or
// not a manifest, a format newer than kBackupFormat (naming it), a table missing or named
// twice, rows or a hash that cannot be.
BackupManifest ParseManifest(const QByteArray &json, const QString &folder);

// The journal's details of a backup: the folder and each table's rows,
// "文件夹：/x/人事备份-…；人员：3；身份：2；权限：2".
QString BackupDetails(const QString &folder, const BackupManifest &manifest);
// Of a restore: the folder, the source and the moment of the backup, and where the tables
// went (files), "文件夹：…；来源：表文件 /x；备份时间：2026-12-17T15:32:36.123Z；原表移到：…".
QString RestoreDetails(const QString &folder, const BackupManifest &manifest,
                       const QString &setAside);

// "备份 '<folder>' …": the start of every message about a backup.
QString AboutBackup(const QString &folder);

} // namespace backup
