#include "Statistics.h"

#include <QtMath>
#include <algorithm>
#include <numeric>

#include "TextFit.h"

namespace reports {
namespace {

const TextStyle Heading{Face::Sans, 10, true, Qt::AlignCenter};
const TextStyle Body{Face::Serif, 10, false, Qt::AlignCenter};
const TextStyle Small{Face::Serif, 9, false, Qt::AlignCenter};
const TextStyle Title{Face::Sans, 18, true, Qt::AlignCenter};

// Colours that stay apart on screen and in grey print alike.
QColor Shade(int index) {
    static const QColor shades[] = {QColor(0x3b, 0x6e, 0xa8), QColor(0xd9, 0x7b, 0x2b),
                                    QColor(0x5a, 0x9e, 0x4b), QColor(0xb8, 0x3b, 0x3b),
                                    QColor(0x7d, 0x5b, 0xa6), QColor(0x8c, 0x6d, 0x46),
                                    QColor(0xc7, 0x6b, 0xa8), QColor(0x6f, 0x6f, 0x6f),
                                    QColor(0xa8, 0xa8, 0x2b), QColor(0x2b, 0xa8, 0xa8)};
    return shades[index % 10];
}

} // namespace

qint64 CountTable::rowTotal(int row) const {
    qint64 sum = 0;
    for (int c = 0; c < columns.size(); ++c)
        sum += count(row, c);
    return sum;
}

qint64 CountTable::columnTotal(int column) const {
    qint64 sum = 0;
    for (int r = 0; r < rows.size(); ++r)
        sum += count(r, column);
    return sum;
}

qint64 CountTable::total() const {
    qint64 sum = 0;
    for (int r = 0; r < rows.size(); ++r)
        sum += rowTotal(r);
    return sum;
}

void DrawCountTable(Canvas &canvas, const QRectF &box, const CountTable &table) {
    const int columnCount = int(table.columns.size()) + 2; // the row's name, …, 合计
    const int rowCount = int(table.rows.size()) + 2;       // the header, …, 合计
    const double firstWidth = std::min(box.width() * 0.3, 110.0);
    const double width = (box.width() - firstWidth) / (columnCount - 1);
    const double height = std::min(24.0, box.height() / rowCount);
    const auto x = [&](int column) {
        return box.x() + (column == 0 ? 0 : firstWidth + (column - 1) * width);
    };
    const auto cellWidth = [&](int column) { return column == 0 ? firstWidth : width; };
    const auto put = [&](int row, int column, const QString &text, const TextStyle &style) {
        DrawCell(canvas, QRectF(x(column), box.y() + row * height, cellWidth(column), height), text,
                 style);
    };
    put(0, 0, table.rowHeader, Heading);
    for (int c = 0; c < table.columns.size(); ++c)
        put(0, c + 1, table.columns[c], Heading);
    put(0, columnCount - 1, QStringLiteral("合计"), Heading);
    for (int r = 0; r <= table.rows.size(); ++r) {
        const bool totals = r == table.rows.size();
        put(r + 1, 0, totals ? QStringLiteral("合计") : table.rows[r], totals ? Heading : Body);
        for (int c = 0; c < table.columns.size(); ++c)
            put(r + 1, c + 1, QString::number(totals ? table.columnTotal(c) : table.count(r, c)),
                Body);
        put(r + 1, columnCount - 1, QString::number(totals ? table.total() : table.rowTotal(r)),
            Body);
    }
    canvas.frame(QRectF(box.x(), box.y(), box.width(), rowCount * height), 1.0);
}

void DrawCountChart(Canvas &canvas, const QRectF &box, const CountTable &table, int row,
                    ChartKind kind) {
    const int n = int(table.columns.size());
    if (n == 0 || box.isEmpty())
        return;
    QVector<qint64> values(n);
    for (int c = 0; c < n; ++c)
        values[c] = row < 0 ? table.columnTotal(c) : table.count(row, c);
    const qint64 sum = std::accumulate(values.begin(), values.end(), qint64(0));
    const QString caption = (row < 0 ? QStringLiteral("合计") : table.rows.value(row)) +
                            QStringLiteral("（共 %1 人）").arg(sum);
    DrawFitted(canvas, QRectF(box.x(), box.y(), box.width(), 22), caption, Heading);
    QRectF area = box.adjusted(0, 26, 0, 0);
    area.setHeight(std::min(area.height(), 320.0));

    if (kind == ChartKind::Pie) {
        const double legendWidth = std::min(area.width() * 0.4, 160.0);
        const double diameter = std::min(area.width() - legendWidth - 10, area.height());
        const QRectF circle(area.x(), area.y() + (area.height() - diameter) / 2, diameter,
                            diameter);
        double angle = 90; // from the top, clockwise
        for (int c = 0; c < n && sum > 0; ++c) {
            const double span = 360.0 * double(values[c]) / double(sum);
            QPainterPath slice(circle.center());
            slice.arcTo(circle, angle, -span);
            slice.closeSubpath();
            canvas.fill(slice, Shade(c));
            angle -= span;
        }
        if (sum == 0)
            DrawFitted(canvas, circle, QStringLiteral("无数据"), Body);
        const double legendX = circle.right() + 10;
        const double line = std::min(20.0, area.height() / n);
        for (int c = 0; c < n; ++c) {
            const double y = area.y() + c * line;
            QPainterPath swatch;
            swatch.addRect(QRectF(legendX, y + line / 2 - 5, 10, 10));
            canvas.fill(swatch, Shade(c));
            const double share = sum > 0 ? 100.0 * double(values[c]) / double(sum) : 0;
            TextStyle left = Small;
            left.align = Qt::AlignLeft | Qt::AlignVCenter;
            DrawFitted(canvas, QRectF(legendX + 14, y, legendWidth - 14, line),
                       QStringLiteral("%1 %2（%3%）")
                           .arg(table.columns[c])
                           .arg(values[c])
                           .arg(share, 0, 'f', 1),
                       left);
        }
        return;
    }

    // Bars: the count over each, the column's name under it.
    const double labels = 30, above = 16;
    const QRectF plot = area.adjusted(0, above, 0, -labels);
    const qint64 most = std::max<qint64>(1, *std::max_element(values.begin(), values.end()));
    const double slot = plot.width() / n;
    canvas.line(QPointF(plot.left(), plot.bottom()), QPointF(plot.right(), plot.bottom()), 0.8);
    for (int c = 0; c < n; ++c) {
        const double height = plot.height() * double(values[c]) / double(most);
        const double barWidth = std::min(slot * 0.6, 64.0);
        const QRectF bar(plot.x() + c * slot + (slot - barWidth) / 2, plot.bottom() - height,
                         barWidth, height);
        QPainterPath shape;
        shape.addRect(bar);
        canvas.fill(shape, Shade(c));
        DrawFitted(canvas, QRectF(plot.x() + c * slot, bar.top() - above, slot, above),
                   QString::number(values[c]), Small);
        DrawFitted(canvas, QRectF(plot.x() + c * slot, plot.bottom() + 2, slot, labels - 2),
                   table.columns[c], Small);
    }
}

bool DrawStatisticsPage(Canvas &canvas, const CountTable &table, int row, ChartKind kind) {
    if (!canvas.newPage())
        return false;
    const QSizeF paper = canvas.pageSize();
    const double margin = 40, width = paper.width() - 2 * margin;
    DrawFitted(canvas, QRectF(margin, margin - 6, width, 34), table.title, Title);
    const double tableTop = margin + 40;
    const double tableHeight = std::min(24.0 * (table.rows.size() + 2), paper.height() * 0.55);
    DrawCountTable(canvas, QRectF(margin, tableTop, width, tableHeight), table);
    const double chartTop = tableTop + tableHeight + 24;
    DrawCountChart(canvas, QRectF(margin, chartTop, width, paper.height() - margin - chartTop),
                   table, row, kind);
    return true;
}

} // namespace reports
