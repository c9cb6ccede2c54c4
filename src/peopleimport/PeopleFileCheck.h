#pragma once

#include "PersonnelSchema.h"
#include "SheetReader.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

// One thing wrong with an imported file, where the user finds it: the sheet, the row as
// the spreadsheet numbers it (0 for the sheet or the file as a whole), the column's
// header, the cell's value and why (the record's own refusal texts where it has one).
struct ImportProblem {
    QString sheet;
    int row = 0;
    QString column;
    QString value;
    QString why;
};

struct ImportOptions {
    QString sheet;       // the people's sheet; empty: "人员档案", or else the first
    bool update = false; // 档案号 already stored are updated; else each is a problem
};

// What the import would do: nothing of it is written by the check.
struct ImportPlan {
    QVector<PersonRecord> added;
    // Each with the stored record's change counter, for the compare-and-set on writing;
    // `storedFileNos` holds the 档案号 as stored, in the same order.
    QVector<PersonRecord> updated;
    QStringList storedFileNos;
    QStringList ignoredColumns; // "人员档案：工号" for a header the record does not have
    QVector<ImportProblem> problems;
    QString note; // how the file was read ("GB18030"), empty when nothing is worth saying
    bool canceled = false;
};

// The stored person with a 档案号 (letter case ignored), or nothing.
using StoredPerson = std::function<std::optional<PersonRecord>(const QString &fileNo)>;
// Called now and then with 0–1000; false cancels.
using ImportProgress = std::function<bool(int permille)>;

// Reads the whole file and checks every row as the record window checks a save: the
// people from the people's sheet, their rows below from the sheets 学历学位, 简历 and
// 家庭成员 (a person named there gets those rows in place of the stored ones; a person not
// named keeps theirs). Columns are found by their header, the record's Chinese names in any
// order; 档案号 and 姓名 are required, other headers are ignored and listed. A coded column
// takes a code or a name of its dictionary (a retired entry too), a date column every form
// the record takes and a spreadsheet's date; a citizen number the sheet stored as a number
// has lost its last digits and is refused. Throws SheetError when the file cannot be read.
ImportPlan CheckPeopleFile(SheetReader &reader, const ImportOptions &options,
                           const QVector<DictionaryEntry> &dictionaries, const StoredPerson &stored,
                           const ImportProgress &progress = {});
