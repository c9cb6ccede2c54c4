#include "SheetCell.h"

#include <QLocale>
#include <cmath>

QString ColumnName(int column) {
    QString name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

QString CellName(int row, int column) {
    return ColumnName(column) + QString::number(row + 1);
}

std::optional<CellPosition> ParseCellName(QStringView reference) {
    qsizetype at = 0;
    qint64 column = 0;
    while (at < reference.size() && reference[at] >= u'A' && reference[at] <= u'Z' && at < 4)
        column = column * 26 + (reference[at++].unicode() - u'A' + 1);
    if (at == 0 || at == reference.size())
        return std::nullopt;
    qint64 row = 0;
    for (qsizetype digit = at; digit < reference.size(); ++digit) {
        const char16_t c = reference[digit].unicode();
        if (c < u'0' || c > u'9' || digit - at >= 8)
            return std::nullopt;
        row = row * 10 + (c - u'0');
    }
    if (row < 1 || row > kMaxSheetRows || column > kMaxSheetColumns)
        return std::nullopt;
    return CellPosition{int(row - 1), int(column - 1)};
}

QString NumberText(double value) {
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // Past 15 digits the number has lost digits: shown with its exponent, as a spreadsheet
    // shows it, so that nobody takes it for a citizen number.
    return QString::number(value, std::fabs(value) >= 1e15 ? 'e' : 'g',
                           QLocale::FloatingPointShortest);
}
