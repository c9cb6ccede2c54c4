#pragma once

#include <QSaveFile>
#include <QStringList>

// A CSV file as the journal's listing writes it (CsvText.h): UTF-8 with its mark, CR LF,
// a "'" before a field a spreadsheet would take for a formula. The file takes its name
// only when finish() succeeds, so that a failed export keeps what was there.
class CsvWriter {
public:
    explicit CsvWriter(const QString &path); // throws SheetError
    void addRow(const QStringList &values);
    void finish(); // throws SheetError

private:
    QSaveFile file_;
};
