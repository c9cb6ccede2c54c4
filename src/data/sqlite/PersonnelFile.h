#pragma once

#ifndef RENSHI_DATA_INTERNALS
#error "src/data/sqlite/ is private to renshi_data: include the headers at src/data's root"
#endif

#include "PersonnelStore.h"

#include <QByteArray>
#include <memory>

class SqliteConnection;

// The personnel file on table files: 档案.db (人员档案 and the tables below it, so that a
// person and their rows commit together) and 字典.db.
namespace sqlite {

QString PeopleFilePath(const QString &directory);     // 档案.db
QString DictionaryFilePath(const QString &directory); // 字典.db
bool HasPersonnelFiles(const QString &directory);

// The statements that make each file's tables and indexes.
QByteArray PeopleFileSchema();
QByteArray DictionaryFileSchema();

// Inside the caller's write transaction on 档案.db: the person (`rowid` 0: a new row) with
// change counter `version`, and the rows below (none stored for them before).
void PutPerson(SqliteConnection &connection, const PersonRecord &record, qint64 rowid,
               qint64 version);
void PutRows(SqliteConnection &connection, const PersonRecord &record);

std::unique_ptr<PersonnelStore> OpenPersonnelFiles(const QString &directory,
                                                   const QString &operatorJobNo);

} // namespace sqlite
