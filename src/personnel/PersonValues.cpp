#include "PersonValues.h"

#include "CitizenNumber.h"
#include "ColumnTypes.h"
#include "HalfWidth.h"
#include "NamePinyin.h"
#include "PersonDates.h"
#include "PersonRefusals.h"

namespace {
// The text columns that hold numbers typed from papers, cleaned like codes.
bool IsNumberColumn(const PersonColumn &column) {
    return column.name == QStringLiteral("档案号") ||
           column.name == QStringLiteral("公民身份号码") ||
           column.name == QStringLiteral("联系电话");
}

// Text a cell can keep and a window can show: no control character (a long text keeps its
// line breaks and tabs), no half of a surrogate pair.
bool Storable(const QString &text, bool multiline) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (multiline && (c == '\n' || c == '\r' || c == '\t'))
            continue;
        if (c < 0x20 || c == 0x7f)
            return false;
        if (QChar::isHighSurrogate(c) &&
            (i + 1 == text.size() || !QChar::isLowSurrogate(text[i + 1].unicode())))
            return false;
        if (QChar::isLowSurrogate(c) && (i == 0 || !QChar::isHighSurrogate(text[i - 1].unicode())))
            return false;
    }
    return true;
}

QString TrimmedEnd(const QString &text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return text.left(end);
}

// The values a stored record held in `column` of a table below it.
QSet<QString> StoredValues(const QVector<QStringList> &rows, int column) {
    QSet<QString> values;
    for (const QStringList &row : rows)
        values.insert(row.value(column));
    return values;
}

// Checks and brings one value into its stored form. `wasStored`: the same text was already
// stored in this place, so that what the rules would now refuse is kept rather than lost.
std::optional<QString> CheckValue(const PersonColumn &column, QString &value, bool wasStored,
                                  const KnownCodes &codes, QDate today) {
    value = CleanedValue(column, value);
    if (!Storable(value, column.kind == PersonColumnKind::LongText))
        return refusal::Unstorable(column.name);
    if (value.isEmpty() || wasStored)
        return std::nullopt;
    switch (column.kind) {
    case PersonColumnKind::Date: {
        const auto date = StoredDateFromTyped(value);
        if (!date)
            return refusal::BadDate;
        value = *date;
        return std::nullopt;
    }
    case PersonColumnKind::Code:
        if (codes.hasDictionary(column.dictionary) && !codes.knows(column.dictionary, value))
            return refusal::UnknownCode(column.name, value);
        break;
    case PersonColumnKind::Text:
        if (column.name == QStringLiteral("公民身份号码")) {
            const auto number = StoredCitizenNumber(value, today);
            if (!number)
                return refusal::BadCitizenNumber;
            value = *number;
        }
        break;
    case PersonColumnKind::LongText:
        return std::nullopt;
    }
    if (column.width > 0 && CutToWidth(value, column.width) != value)
        return refusal::TooLong(column.name, column.width);
    return std::nullopt;
}

std::optional<ValueRefusal> CheckRows(const QString &table, const QVector<PersonColumn> &columns,
                                      QVector<QStringList> &rows,
                                      const QVector<QStringList> *storedRows,
                                      const KnownCodes &codes, QDate today) {
    for (int r = 0; r < rows.size(); ++r) {
        QStringList &row = rows[r];
        while (row.size() < columns.size())
            row << QString();
        for (int c = 0; c < columns.size(); ++c) {
            const bool wasStored =
                storedRows && !row[c].isEmpty() && StoredValues(*storedRows, c).contains(row[c]);
            if (auto message = CheckValue(columns[c], row[c], wasStored, codes, today))
                return ValueRefusal{table, r, c, *message};
        }
    }
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [](const QStringList &row) {
                                  return std::all_of(row.begin(), row.end(),
                                                     [](const QString &v) { return v.isEmpty(); });
                              }),
               rows.end());
    return std::nullopt;
}

QString CitizenBirthDate(const QString &number) {
    const QDate birth = BirthDateOfCitizenNumber(number);
    return birth.isValid() ? birth.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}
} // namespace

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

QString CleanedValue(const PersonColumn &column, const QString &typed) {
    switch (column.kind) {
    case PersonColumnKind::LongText:
        return TrimmedEnd(typed);
    case PersonColumnKind::Code:
    case PersonColumnKind::Date:
        return HalfWidth(typed).trimmed();
    case PersonColumnKind::Text:
        return IsNumberColumn(column) ? HalfWidth(typed).trimmed() : typed.trimmed();
    }
    return typed;
}

std::optional<ValueRefusal> PreparePersonRecord(PersonRecord &record, const KnownCodes &codes,
                                                const PersonRecord *stored, QDate today) {
    if (record.values.size() < person::ColumnCount)
        record.values.resize(person::ColumnCount);
    const QVector<PersonColumn> &columns = PersonColumns();
    // The two that every record needs come first, as the form asks for them first.
    if (CleanedValue(columns[person::FileNo], record.value(person::FileNo)).isEmpty())
        return ValueRefusal{personnel::PeopleTable, -1, person::FileNo, refusal::EmptyFileNo};
    if (CleanedValue(columns[person::Name], record.value(person::Name)).isEmpty())
        return ValueRefusal{personnel::PeopleTable, -1, person::Name, refusal::EmptyName};
    for (int c = 0; c < person::ColumnCount; ++c) {
        QString &value = record.values[c];
        const bool wasStored =
            stored && !value.isEmpty() && stored->value(person::Column(c)) == value;
        if (auto message = CheckValue(columns[c], value, wasStored, codes, today))
            return ValueRefusal{personnel::PeopleTable, -1, c, *message};
    }

    const struct {
        const QString &table;
        const QVector<PersonColumn> &columns;
        QVector<QStringList> &rows;
        const QVector<QStringList> *storedRows;
    } below[] = {
        {personnel::EducationTable, EducationColumns(), record.education,
         stored ? &stored->education : nullptr},
        {personnel::ResumeTable, ResumeColumns(), record.resume,
         stored ? &stored->resume : nullptr},
        {personnel::FamilyTable, FamilyColumns(), record.family,
         stored ? &stored->family : nullptr},
    };
    for (const auto &table : below)
        if (auto refused =
                CheckRows(table.table, table.columns, table.rows, table.storedRows, codes, today))
            return refused;

    TakeFromCitizenNumber(record, false);
    const NamePinyin pinyin = PinyinOfName(record.value(person::Name));
    record.set(person::NamePinyin, CutToWidth(pinyin.syllables, columns[person::NamePinyin].width));
    record.set(person::PinyinInitials,
               CutToWidth(pinyin.initials, columns[person::PinyinInitials].width));
    return std::nullopt;
}

QVector<person::Column> DisagreeingWithCitizenNumber(const PersonRecord &record) {
    const auto number = StoredCitizenNumber(record.value(person::CitizenNumber));
    if (!number || number->isEmpty())
        return {};
    QVector<person::Column> disagreeing;
    const QString birth = record.value(person::BirthDate);
    if (!birth.isEmpty()) {
        const QString typed = StoredDateFromTyped(birth).value_or(birth);
        const QString fromNumber = CitizenBirthDate(*number);
        // A month alone agrees with a number born in that month.
        if (typed != fromNumber && !(IsStoredMonth(typed) && fromNumber.startsWith(typed)))
            disagreeing << person::BirthDate;
    }
    const QString sex = HalfWidth(record.value(person::Sex)).trimmed();
    if (!sex.isEmpty() && sex != SexCodeOfCitizenNumber(*number))
        disagreeing << person::Sex;
    return disagreeing;
}

void TakeFromCitizenNumber(PersonRecord &record, bool overwrite) {
    const auto number = StoredCitizenNumber(record.value(person::CitizenNumber));
    if (!number || number->isEmpty())
        return;
    if (overwrite || record.value(person::BirthDate).trimmed().isEmpty())
        record.set(person::BirthDate, CitizenBirthDate(*number));
    if (overwrite || record.value(person::Sex).trimmed().isEmpty())
        record.set(person::Sex, SexCodeOfCitizenNumber(*number));
}
