#include "PersonnelJournal.h"

#include "Journal.h"
#include "PersonnelStore.h"

#include <QStringList>

namespace {

// A long text (the form's free-text boxes) is shown by its start: the journal keeps what
// changed, not a second copy of the record.
constexpr int kShownCharacters = 60;

QString Shown(const QString &text, bool citizenNumber) {
    if (text.isEmpty())
        return QStringLiteral("空");
    if (citizenNumber)
        return MaskedCitizenNumber(text);
    if (text.size() > kShownCharacters)
        return text.left(kShownCharacters) + QStringLiteral("…");
    return text;
}

QString EntryText(const DictionaryEntry &entry) {
    return entry.code + QLatin1Char(' ') + entry.name;
}

} // namespace

QString AddedPersonDetails(const PersonRecord &record) {
    return QStringLiteral("姓名：") + record.value(person::Name);
}

QString ChangedPersonDetails(const PersonRecord &before, const PersonRecord &after) {
    QStringList parts;
    const QVector<PersonColumn> &columns = PersonColumns();
    for (int c = 0; c < columns.size(); ++c) {
        const QString old = before.values.value(c);
        const QString now = after.values.value(c);
        if (old == now)
            continue;
        const bool masked = c == person::CitizenNumber;
        parts << columns[c].name + QStringLiteral("：") + Shown(old, masked) +
                     QStringLiteral(" → ") + Shown(now, masked);
    }
    if (before.photo != after.photo)
        parts << QStringLiteral("照片已更换");
    auto rows = [&](const QVector<QStringList> &a, const QVector<QStringList> &b,
                    const QString &table, int width) {
        bool same = a.size() == b.size();
        for (int r = 0; same && r < a.size(); ++r)
            for (int c = 0; same && c < width; ++c)
                same = a[r].value(c) == b[r].value(c);
        if (!same)
            parts << table + QStringLiteral("已修改");
    };
    rows(before.education, after.education, personnel::EducationTable, education::ColumnCount);
    rows(before.resume, after.resume, personnel::ResumeTable, resume::ColumnCount);
    rows(before.family, after.family, personnel::FamilyTable, family::ColumnCount);
    QString details = parts.join(QStringLiteral("；"));
    if (details.size() > kJournalDetailsLimit)
        details = details.left(kJournalDetailsLimit - 1) + QStringLiteral("…");
    return details;
}

QString DictionaryChangeDetails(const QString &action, const std::optional<DictionaryEntry> &before,
                                const std::optional<DictionaryEntry> &after) {
    if (before && after && action == QStringLiteral("修改"))
        return action + QLatin1Char(' ') + EntryText(*before) + QStringLiteral(" → ") +
               EntryText(*after);
    return action + QLatin1Char(' ') + EntryText(after ? *after : *before);
}
