#pragma once

#include "PersonnelSchema.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>
#include <optional>

// The personnel record's value rules, the one place the record window and the spreadsheet
// import both go through before a store sees a record.

// The codes each dictionary knows, retired ones included (a retired entry stays readable).
class KnownCodes {
public:
    KnownCodes() = default;
    explicit KnownCodes(const QVector<DictionaryEntry> &entries);
    void add(const DictionaryEntry &entry);
    bool knows(const QString &dictionary, const QString &code) const;
    // Whether any entry of `dictionary` is known: a dictionary without entries (a new
    // office's 部门) checks nothing.
    bool hasDictionary(const QString &dictionary) const;

private:
    QHash<QString, QSet<QString>> codes_;
};

// A typed value cleaned as its column keeps it: blanks trimmed at both ends; in codes, dates
// and the citizen number (and 联系电话) full-width digits, letters and marks made half-width.
// Long texts keep their lines, only trailing blanks of the whole are trimmed.
QString CleanedValue(const PersonColumn &column, const QString &typed);

// Where a refusal points: the record's column (table = PeopleTable, row = -1) or a cell of
// a table below it (EducationTable, ResumeTable, FamilyTable; its row and column).
struct ValueRefusal {
    QString table;
    int row = -1;
    int column = 0;
    QString message; // one of PersonRefusals.h's texts
};

// Makes `record` ready to store, in place: every value cleaned, dates and the citizen
// number in their stored form, 姓名拼音 and 拼音缩写 made from 姓名, an empty 出生日期 or
// 性别 filled from the citizen number. Gives the first value that cannot be stored, or
// std::nullopt. `stored` is the record as it was read (nullptr for a new one): a code it
// already held is kept even when its dictionary no longer has it, so that nothing stored is
// lost by a save. Empty rows of the tables below are dropped.
std::optional<ValueRefusal> PreparePersonRecord(PersonRecord &record, const KnownCodes &codes,
                                                const PersonRecord *stored = nullptr,
                                                QDate today = QDate::currentDate());

// The columns, 出生日期 and 性别, whose non-empty values disagree with the record's valid
// citizen number; none when it has none.
QVector<person::Column> DisagreeingWithCitizenNumber(const PersonRecord &record);
// Sets 出生日期 and 性别 from the record's valid citizen number: only the empty ones, or
// (`overwrite`) both.
void TakeFromCitizenNumber(PersonRecord &record, bool overwrite);
