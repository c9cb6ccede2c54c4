#pragma once

#include "SheetReader.h"

#include <QMap>
#include <QString>

// A sheet's cells by their names ("B3"), read to the end, for comparing with what a test
// wrote.
inline QMap<QString, SheetCell> ReadCells(SheetReader &reader, int sheet) {
    reader.openSheet(sheet);
    QMap<QString, SheetCell> cells;
    QVector<SheetCell> row;
    while (reader.nextRow(row))
        for (const SheetCell &cell : row)
            cells.insert(CellName(cell.row, cell.column), cell);
    return cells;
}

inline QString Fixture(const char *name) {
    return QStringLiteral(INTERCHANGE_FIXTURES "/") + QLatin1String(name);
}
