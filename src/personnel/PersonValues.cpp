#include "PersonValues.h"

KnownCodes::KnownCodes(const QVector<DictionaryEntry> &entries) {
    for (const DictionaryEntry &entry : entries)
        add(entry);
}

void KnownCodes::add(const DictionaryEntry &entry) {
    codes_[entry.dictionary].insert(entry.code);
}

bool KnownCodes::knows(const QString &dictionary, const QString &code) const {
    return codes_.value(dictionary).contains(code);
}

bool KnownCodes::hasDictionary(const QString &dictionary) const {
    return !codes_.value(dictionary).isEmpty();
}

QString CleanedValue(const PersonColumn &, const QString &typed) {
    return typed.trimmed();
}

std::optional<ValueRefusal> PreparePersonRecord(PersonRecord &, const KnownCodes &,
                                                const PersonRecord *, QDate) {
    return std::nullopt;
}

QVector<person::Column> DisagreeingWithCitizenNumber(const PersonRecord &) {
    return {};
}

void TakeFromCitizenNumber(PersonRecord &, bool) {}
