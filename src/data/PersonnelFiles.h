#pragma once

#include "PersonnelSchema.h"

#include <QString>
#include <QVector>

// Making and filling the personnel file of a data directory (renshi-admin init, demo,
// upgrade, the benchmarks' maker): no rights are asked and nothing is recorded, the tool
// records what it did itself.

// Creates 档案.db (人员档案 and the tables below it) and 字典.db (字典), each with its
// indexes, mode as CreateTableFile gives its files. Refuses (EDatabaseError) when either
// exists already; a file made before the failure is removed again.
void CreatePersonnelFiles(const QString &directory);

// Adds `entries` to 字典 in one transaction; an entry whose (字典, 代码) is there already
// is left as it is (so that shipped dictionaries can be loaded into a file in use).
// Returns how many were added.
int LoadDictionaryEntries(const QString &directory, const QVector<DictionaryEntry> &entries);

// Adds `records` with their rows below and photos in one transaction, each with change
// counter 1. Refuses the whole load (EDatabaseError naming the 档案号) when one repeats a
// stored or loaded 档案号 or citizen number. Values are stored as given.
void LoadPeople(const QString &directory, const QVector<PersonRecord> &records);

struct PersonnelCounts {
    qint64 people = 0;     // 人员档案
    qint64 rowsBelow = 0;  // 学历学位, 简历 and 家庭成员 together
    qint64 dictionary = 0; // 字典's entries
};
// Throws EPersonnelMissing without the files.
PersonnelCounts CountPersonnel(const QString &directory);
