#include "PeopleFileCheck.h"

#include "HalfWidth.h"
#include "PersonDates.h"
#include "PersonRefusals.h"
#include "PersonValues.h"
#include "SheetError.h"
#include "XlsxReader.h"

#include <QHash>

namespace {

const QString kFileNoHeader = QStringLiteral("档案号");

// A row of a sheet as the check keeps it: its number as the sheet shows it, and each
// mapped column's value with the cell text it came from.
struct SheetRow {
    int row = 0;
    QStringList values;
    QStringList shown;
};

class Checker {
public:
    Checker(SheetReader &reader, const ImportOptions &options,
            const QVector<DictionaryEntry> &dictionaries, const StoredPerson &stored,
            const ImportProgress &progress)
        : reader_(reader), options_(options), codes_(dictionaries), stored_(stored),
          progress_(progress) {
        for (const DictionaryEntry &entry : dictionaries)
            names_[entry.dictionary].insert(entry.name, entry.code);
        if (auto *workbook = dynamic_cast<XlsxReader *>(&reader))
            system1904_ = workbook->uses1904Dates();
    }

    ImportPlan run();

private:
    // Reads one sheet with `columns`; `keyed` sheets (those below the record) have 档案号
    // before their own columns. Gives the rows, or nothing when its header is unusable.
    std::optional<QVector<SheetRow>> readSheet(int index, const QVector<PersonColumn> &columns,
                                               bool keyed, QVector<int> &mapped);
    QString cellValue(const QString &sheet, const SheetCell &cell, const PersonColumn &column,
                      const QString &header);
    void problem(const QString &sheet, int row, const QString &column, const QString &value,
                 const QString &why) {
        plan_.problems.append({sheet, row, column, value, why});
    }
    bool proceed() {
        if (!progress_ || progress_(reader_.progress()))
            return true;
        plan_.canceled = true;
        return false;
    }

    SheetReader &reader_;
    const ImportOptions &options_;
    KnownCodes codes_;
    QHash<QString, QHash<QString, QString>> names_; // dictionary → name → code
    const StoredPerson &stored_;
    const ImportProgress &progress_;
    bool system1904_ = false;
    ImportPlan plan_;
};

QString Lowered(const QString &fileNo) {
    return fileNo.trimmed().toLower();
}

QString Checker::cellValue(const QString &sheet, const SheetCell &cell, const PersonColumn &column,
                           const QString &header) {
    using Kind = SheetCell::Kind;
    const int row = cell.row + 1;
    if (cell.kind == Kind::Error) {
        problem(sheet, row, header, cell.text,
                cell.formula && cell.text.isEmpty()
                    ? QStringLiteral("公式没有保存计算结果：请在表格软件中重新计算并保存后再导入")
                    : QStringLiteral("单元格是错误值"));
        return QString();
    }
    if (column.name == PersonColumns()[person::CitizenNumber].name && cell.kind == Kind::Number) {
        problem(
            sheet, row, header, cell.text,
            QStringLiteral(
                "公民身份号码被存成了数值，末几位已经丢失：请把这一列设为文本，重新输入后再导入"));
        return QString();
    }
    if (column.kind == PersonColumnKind::Date) {
        if (cell.kind == Kind::Date)
            return cell.text.left(10);
        if (cell.kind == Kind::Number) {
            // 19900101 typed as a number is the date as digits, not a serial.
            if (cell.number >= 10000000 && cell.number < 100000000)
                return StoredDateFromTyped(cell.text).value_or(cell.text);
            return StoredDateFromSerial(cell.number, system1904_).value_or(cell.text);
        }
        return StoredDateFromImported(cell.text).value_or(cell.text);
    }
    if (column.kind == PersonColumnKind::Code) {
        const QString text = HalfWidth(cell.text.trimmed());
        if (text.isEmpty() || codes_.knows(column.dictionary, text))
            return text;
        return names_.value(column.dictionary).value(cell.text.trimmed(), text);
    }
    return cell.text;
}

std::optional<QVector<SheetRow>> Checker::readSheet(int index, const QVector<PersonColumn> &columns,
                                                    bool keyed, QVector<int> &mapped) {
    const QString sheet = reader_.sheetNames()[index];
    reader_.openSheet(index);
    QVector<SheetCell> cells;
    QVector<SheetRow> rows;
    if (!reader_.nextRow(cells)) {
        problem(sheet, 0, QString(), QString(), QStringLiteral("工作表是空的"));
        return std::nullopt;
    }
    // The header: each sheet column's place among `columns` (-1 ignored; with `keyed`,
    // 0 is 档案号 and columns follow from 1).
    const int headerRow = cells.first().row;
    QHash<int, int> place;
    QStringList headers;
    QSet<int> seen;
    for (const SheetCell &cell : cells) {
        const QString name = cell.text.trimmed();
        int at = -1;
        if (keyed && name == kFileNoHeader) {
            at = 0;
        } else {
            for (int c = 0; c < columns.size(); ++c)
                if (columns[c].name == name)
                    at = c + (keyed ? 1 : 0);
        }
        if (at < 0) {
            plan_.ignoredColumns << sheet + QStringLiteral("：") + name;
            continue;
        }
        if (seen.contains(at)) {
            problem(sheet, headerRow + 1, name, name, QStringLiteral("表头中这一列重复"));
            continue;
        }
        seen.insert(at);
        place.insert(cell.column, at);
    }
    const int width = int(columns.size()) + (keyed ? 1 : 0);
    const int fileNo = keyed ? 0 : person::FileNo;
    bool usable = true;
    if (!seen.contains(fileNo)) {
        problem(sheet, headerRow + 1, kFileNoHeader, QString(), QStringLiteral("表头缺少“档案号”"));
        usable = false;
    }
    if (!keyed && !seen.contains(person::Name)) {
        problem(sheet, headerRow + 1, QStringLiteral("姓名"), QString(),
                QStringLiteral("表头缺少“姓名”"));
        usable = false;
    }
    mapped = QVector<int>(seen.begin(), seen.end());
    int counted = 0;
    while (reader_.nextRow(cells)) {
        if (++counted % 512 == 0 && !proceed())
            return std::nullopt;
        if (!usable)
            continue;
        SheetRow row;
        row.row = cells.first().row + 1;
        row.values = QStringList(width);
        row.shown = QStringList(width);
        for (const SheetCell &cell : cells) {
            const auto at = place.constFind(cell.column);
            if (at == place.constEnd())
                continue;
            const bool key = keyed && *at == 0;
            const PersonColumn &column =
                key ? PersonColumns()[person::FileNo] : columns[*at - (keyed ? 1 : 0)];
            row.values[*at] = cellValue(sheet, cell, column, key ? kFileNoHeader : column.name);
            row.shown[*at] = cell.text;
        }
        rows.append(row);
    }
    for (const MergedRange &range : reader_.mergedRanges())
        if (range.firstRow <= headerRow && range.lastRow >= headerRow) {
            problem(sheet, headerRow + 1, range.name(), QString(),
                    QStringLiteral("表头有合并的单元格 %1：请取消合并，每列一个标题")
                        .arg(range.name()));
            usable = false;
        }
    if (!usable)
        return std::nullopt;
    return rows;
}

ImportPlan Checker::run() {
    const QStringList sheets = reader_.sheetNames();
    plan_.note = reader_.note();
    int peopleSheet = 0;
    if (!options_.sheet.isEmpty()) {
        peopleSheet = int(sheets.indexOf(options_.sheet));
        if (peopleSheet < 0) {
            problem(options_.sheet, 0, QString(), QString(),
                    QStringLiteral("文件中没有工作表“%1”").arg(options_.sheet));
            return plan_;
        }
    } else if (sheets.contains(personnel::PeopleTable)) {
        peopleSheet = int(sheets.indexOf(personnel::PeopleTable));
    }
    const QString peopleName = sheets[peopleSheet];
    QVector<int> peopleColumns;
    std::optional<QVector<SheetRow>> people =
        readSheet(peopleSheet, PersonColumns(), false, peopleColumns);
    if (!people || plan_.canceled)
        return plan_;

    // The people of the file by 档案号, each with the sheet row it came from.
    struct Entry {
        PersonRecord record;
        PersonRecord original; // the values as read, for the problems' "value"
        std::optional<PersonRecord> stored;
        int row = 0;
        QVector<int> rowsBelow[3]; // the sheet rows of each table below, for problems
        bool inPeopleSheet = true;
    };
    QVector<Entry> entries;
    QHash<QString, int> byFileNo;
    for (const SheetRow &row : *people) {
        const QString fileNo = row.values[person::FileNo].trimmed();
        if (!fileNo.isEmpty() && byFileNo.contains(Lowered(fileNo))) {
            problem(peopleName, row.row, kFileNoHeader, row.shown[person::FileNo],
                    QStringLiteral("档案号在文件中重复（已在第 %1 行）")
                        .arg(entries[byFileNo.value(Lowered(fileNo))].row));
            continue;
        }
        Entry entry;
        entry.row = row.row;
        entry.stored = fileNo.isEmpty() ? std::nullopt : stored_(fileNo);
        entry.record = entry.stored ? *entry.stored : PersonRecord();
        for (const int column : peopleColumns)
            entry.record.set(person::Column(column), row.values[column]);
        entry.original.values = row.shown;
        if (!fileNo.isEmpty())
            byFileNo.insert(Lowered(fileNo), int(entries.size()));
        entries.append(entry);
    }
    people.reset(); // the records hold what is needed of the rows now

    // The rows below, each table's rows of a person in place of the stored ones.
    const QString tables[3] = {personnel::EducationTable, personnel::ResumeTable,
                               personnel::FamilyTable};
    const QVector<PersonColumn> *columns[3] = {&EducationColumns(), &ResumeColumns(),
                                               &FamilyColumns()};
    for (int t = 0; t < 3; ++t) {
        const int index = int(sheets.indexOf(tables[t]));
        if (index < 0 || index == peopleSheet)
            continue;
        QVector<int> mapped;
        const std::optional<QVector<SheetRow>> rows = readSheet(index, *columns[t], true, mapped);
        if (plan_.canceled)
            return plan_;
        if (!rows)
            continue;
        QSet<int> replaced;
        for (const SheetRow &row : *rows) {
            const QString fileNo = row.values[0].trimmed();
            if (fileNo.isEmpty()) {
                problem(tables[t], row.row, kFileNoHeader, QString(), refusal::EmptyFileNo);
                continue;
            }
            int at = byFileNo.value(Lowered(fileNo), -1);
            if (at < 0) {
                // Rows of a person the people's sheet does not name: the stored person's.
                std::optional<PersonRecord> person = stored_(fileNo);
                if (!person) {
                    problem(tables[t], row.row, kFileNoHeader, row.shown[0],
                            QStringLiteral("档案号不在“%1”中，也不在档案里").arg(peopleName));
                    continue;
                }
                Entry entry;
                entry.row = row.row;
                entry.stored = person;
                entry.record = *person;
                entry.original = *person;
                entry.inPeopleSheet = false;
                at = int(entries.size());
                byFileNo.insert(Lowered(fileNo), at);
                entries.append(entry);
            }
            Entry &entry = entries[at];
            QVector<QStringList> &below = t == 0   ? entry.record.education
                                          : t == 1 ? entry.record.resume
                                                   : entry.record.family;
            if (!replaced.contains(at)) {
                replaced.insert(at);
                below.clear();
            }
            below.append(row.values.mid(1));
            entry.rowsBelow[t].append(row.row);
        }
    }

    // Each person as the record window would save it.
    QHash<QString, QString> citizenNumbers; // number → 档案号, within the file
    for (Entry &entry : entries) {
        const QString sheet = entry.inPeopleSheet ? peopleName : QString();
        const QString fileNo = entry.record.value(person::FileNo).trimmed();
        if (entry.stored && !options_.update) {
            problem(entry.inPeopleSheet ? peopleName : QString(), entry.row, kFileNoHeader, fileNo,
                    refusal::FileNoExists);
            continue;
        }
        const std::optional<ValueRefusal> refused =
            PreparePersonRecord(entry.record, codes_, entry.stored ? &*entry.stored : nullptr);
        if (refused) {
            if (refused->table == personnel::PeopleTable) {
                problem(peopleName, entry.row, PersonColumns()[refused->column].name,
                        entry.original.value(person::Column(refused->column)), refused->message);
            } else {
                const int t = refused->table == personnel::EducationTable ? 0
                              : refused->table == personnel::ResumeTable  ? 1
                                                                          : 2;
                const QVector<PersonColumn> &below = *columns[t];
                problem(refused->table, entry.rowsBelow[t].value(refused->row),
                        below.value(refused->column).name, QString(), refused->message);
            }
            continue;
        }
        bool agrees = true;
        for (const person::Column column : DisagreeingWithCitizenNumber(entry.record)) {
            problem(peopleName, entry.row, PersonColumns()[column].name,
                    entry.original.value(column),
                    QStringLiteral("%1与公民身份号码不符!").arg(PersonColumns()[column].name));
            agrees = false;
        }
        const QString number = entry.record.value(person::CitizenNumber);
        if (!number.isEmpty()) {
            if (citizenNumbers.contains(number)) {
                problem(peopleName, entry.row, PersonColumns()[person::CitizenNumber].name,
                        entry.original.value(person::CitizenNumber),
                        refusal::CitizenNumberInFile(citizenNumbers.value(number)));
                agrees = false;
            } else {
                citizenNumbers.insert(number, fileNo);
            }
        }
        if (!agrees)
            continue;
        if (entry.stored) {
            plan_.updated.append(std::move(entry.record));
            plan_.storedFileNos << entry.stored->value(person::FileNo);
        } else {
            plan_.added.append(std::move(entry.record));
        }
        entry.original = PersonRecord();
        entry.stored.reset();
    }
    if (progress_)
        progress_(1000);
    return plan_;
}

} // namespace

ImportPlan CheckPeopleFile(SheetReader &reader, const ImportOptions &options,
                           const QVector<DictionaryEntry> &dictionaries, const StoredPerson &stored,
                           const ImportProgress &progress) {
    Checker checker(reader, options, dictionaries, stored, progress);
    return checker.run();
}
