#include "DictionaryLookup.h"

#include "HalfWidth.h"

const DictionaryEntry *EntryForTyped(const QVector<DictionaryEntry> &entries,
                                     const QString &typed) {
    const QString text = HalfWidth(typed).trimmed();
    if (text.isEmpty())
        return nullptr;
    for (const DictionaryEntry &entry : entries)
        if (entry.code == text)
            return &entry;
    const DictionaryEntry *named = nullptr;
    for (const DictionaryEntry &entry : entries)
        if (entry.name == text && (!named || named->retired))
            named = &entry;
    if (named)
        return named;
    const DictionaryEntry *found = nullptr;
    for (const DictionaryEntry &entry : entries) {
        if (entry.retired || entry.initials.compare(text, Qt::CaseInsensitive) != 0)
            continue;
        if (found)
            return nullptr;
        found = &entry;
    }
    return found;
}
