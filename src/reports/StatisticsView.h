#pragma once

#include <QWidget>

#include "Statistics.h"

namespace reports {

// The counts and the chart of one row in a window: the same drawing as the preview and
// the PDF, scaled to the window's width.
class StatisticsView : public QWidget {
    Q_OBJECT
public:
    explicit StatisticsView(QWidget *parent = nullptr);

    void setTable(const CountTable &table);
    // The row charted (-1: 合计) and how.
    void setChart(int row, ChartKind kind);
    const CountTable &table() const { return m_table; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CountTable m_table;
    int m_row = -1;
    ChartKind m_kind = ChartKind::Bar;
};

} // namespace reports
