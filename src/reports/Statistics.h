#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

#include "Canvas.h"

namespace reports {

// Counts of people: one row per 部门 (or another grouping), one column per value counted.
struct CountTable {
    QString title;     // "人事信息统计"
    QString rowHeader; // the rows' heading, "部门"
    QStringList rows;
    QStringList columns;
    QVector<QVector<qint64>> counts; // [row][column]; missing counts are 0

    qint64 count(int row, int column) const { return counts.value(row).value(column); }
    qint64 rowTotal(int row) const;
    qint64 columnTotal(int column) const;
    qint64 total() const;
};

enum class ChartKind { Bar, Pie };

// The counts in lines, with 合计 as the last column and the last row, inside `box` (its
// rows share the box's height, up to a comfortable height each).
void DrawCountTable(Canvas &canvas, const QRectF &box, const CountTable &table);
// A bar or pie chart of row `row` (-1: the 合计 row) across the columns, with its legend.
void DrawCountChart(Canvas &canvas, const QRectF &box, const CountTable &table, int row,
                    ChartKind kind);
// A page of its own: the title, the table, and the chart of `row` below it.
bool DrawStatisticsPage(Canvas &canvas, const CountTable &table, int row, ChartKind kind);

} // namespace reports
