#pragma once

#include <QFont>
#include <QPointF>
#include <QSizeF>
#include <functional>

#include "Canvas.h"

class QPainter;
class QPrinter;

namespace reports {

// A report drawn through QPainter: a window, the print preview, a printer. Points are
// turned into the device's pixels here, so that fonts are sized for the device itself.
class PainterCanvas final : public Canvas {
public:
    // `painter` shows a paper of `paper` points at `pixelsPerPoint`, its corner at
    // `origin` (device pixels); `nextPage` asks the device for a new page and says whether
    // it could (none: a single page, as in a window).
    PainterCanvas(QPainter &painter, QSizeF paper, double pixelsPerPoint, QPointF origin = {},
                  std::function<bool()> nextPage = {});
    // The whole paper of `printer`, which must be painted by `painter` already.
    static PainterCanvas forPrinter(QPainter &painter, QPrinter &printer);

    QSizeF pageSize() const override { return m_paper; }
    bool newPage() override;
    void line(QPointF from, QPointF to, double width) override;
    void frame(const QRectF &box, double width) override;
    void fill(const QPainterPath &shape, const QColor &color) override;
    void image(const QRectF &box, const QImage &picture) override;
    QSizeF measure(const QString &text, const TextStyle &style, double wrapWidth) override;
    void text(const QRectF &box, const QString &text, const TextStyle &style, bool wrap) override;

private:
    QPointF device(QPointF point) const { return m_origin + point * m_scale; }
    QRectF device(const QRectF &box) const;
    QFont font(const TextStyle &style) const;

    QPainter &m_painter;
    QSizeF m_paper;
    double m_scale;
    QPointF m_origin;
    std::function<bool()> m_nextPage;
    int m_pages = 0;
};

} // namespace reports
