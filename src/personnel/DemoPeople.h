#pragma once

#include "PersonnelSchema.h"

#include <QVector>

// A believable office for the demonstration data set: a few departments as a 部门 tree and
// some thirty people with valid citizen numbers, their education, résumé and family rows,
// one or two of them with a rare character outside GBK in the name. The same every time.
struct DemoPersonnel {
    QVector<DictionaryEntry> departments; // 部门's entries, 来源 "本单位"
    QVector<PersonRecord> people;         // ready to store: pinyin and codes filled
};
DemoPersonnel MakeDemoPersonnel();
