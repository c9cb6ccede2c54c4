#include "StatisticsView.h"

#include <QPainter>

#include "PainterCanvas.h"

namespace reports {
namespace {
constexpr double PageWidth = 595.28; // an A4 page's width in points, as printed
} // namespace

StatisticsView::StatisticsView(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("statisticsView"));
    setAutoFillBackground(true);
    QPalette look = palette();
    look.setColor(QPalette::Window, Qt::white);
    setPalette(look);
    setMinimumSize(400, 300);
}

void StatisticsView::setTable(const CountTable &table) {
    m_table = table;
    update();
}

void StatisticsView::setChart(int row, ChartKind kind) {
    m_row = row;
    m_kind = kind;
    update();
}

void StatisticsView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double scale = width() / PageWidth;
    PainterCanvas canvas(painter, QSizeF(PageWidth, height() / scale), scale);
    const double margin = 20, inner = PageWidth - 2 * margin;
    const double tableHeight = std::min(24.0 * (m_table.rows.size() + 2), height() / scale * 0.5);
    DrawCountTable(canvas, QRectF(margin, margin, inner, tableHeight), m_table);
    const double top = margin + tableHeight + 16;
    DrawCountChart(canvas, QRectF(margin, top, inner, height() / scale - top - margin), m_table,
                   m_row, m_kind);
}

} // namespace reports
