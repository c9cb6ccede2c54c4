#pragma once

#include <QString>
#include <optional>

// One cell as every reader gives it: where it is, what kind of value it holds, the text a
// spreadsheet would show and, for numbers and dates, the number itself. Rows and columns
// count from 0; CellName() gives the reference a user sees ("AB12").
struct SheetCell {
    enum class Kind { Empty, Text, Number, Boolean, Date, Error };
    int row = 0;
    int column = 0;
    Kind kind = Kind::Empty;
    // Text: the text; Number: the number written out ("42", "3.5", "1.10105199001011e+17");
    // Boolean: "TRUE" or "FALSE"; Date: "yyyy-MM-dd", or "yyyy-MM-dd HH:mm:ss" with a time;
    // Error: the spreadsheet's error ("#DIV/0!"), or empty for a formula with no value kept.
    QString text;
    double number = 0;    // Number, Boolean (0 or 1), Date (the spreadsheet's serial)
    bool formula = false; // the value is a formula's result as the file kept it
};

// Sheet limits the readers hold a file to: a spreadsheet has no more.
inline constexpr int kMaxSheetRows = 1048576;
inline constexpr int kMaxSheetColumns = 16384;

// "A", "Z", "AA", … for a 0-based column.
QString ColumnName(int column);
// "A1" for row 0, column 0.
QString CellName(int row, int column);
// A reference such as "AB12" as 0-based row and column; nothing when it is not one or lies
// beyond the sheet limits.
struct CellPosition {
    int row = 0;
    int column = 0;
};
std::optional<CellPosition> ParseCellName(QStringView reference);
// The text of a number as a spreadsheet's general format would give its digits: integers
// up to 15 digits in full, others in the shortest form that reads back the same.
QString NumberText(double value);
