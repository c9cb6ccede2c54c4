#pragma once

#include "PersonnelSchema.h"

#include <QString>
#include <QVector>

// The entry of one dictionary's `entries` that a typed text or a spreadsheet cell names:
// its code (a retired one too, so that an old record reads), else its name, else its
// 拼音缩写 when exactly one entry in use has those initials ("wwez" for 维吾尔族). Blanks around
// and full-width letters and digits do not matter. nullptr when none, or when the initials
// name several entries.
const DictionaryEntry *EntryForTyped(const QVector<DictionaryEntry> &entries, const QString &typed);
