#include "PainterCanvas.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>

#include "Fonts.h"

namespace reports {
namespace {

// QTextLayout breaks lines at U+2028, not at a line feed.
QString WithLineSeparators(QString text) {
    text.replace(u'\n', QChar::LineSeparator);
    return text;
}

// Lays `layout` out in lines of `width` (0: one line per paragraph); returns its size.
QSizeF LayOut(QTextLayout &layout, double width, Qt::Alignment align) {
    QTextOption option;
    option.setWrapMode(width > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    // One line is placed by the caller; wrapped lines align within their width.
    option.setAlignment(width > 0 ? (align & Qt::AlignHorizontal_Mask) : Qt::AlignLeft);
    layout.setTextOption(option);
    double y = 0, widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width > 0 ? width : 1e7);
        line.setPosition(QPointF(0, y));
        y += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return {widest, y};
}

} // namespace

PainterCanvas::PainterCanvas(QPainter &painter, QSizeF paper, double pixelsPerPoint, QPointF origin,
                             std::function<bool()> nextPage)
    : m_painter(painter), m_paper(paper), m_scale(pixelsPerPoint), m_origin(origin),
      m_nextPage(std::move(nextPage)) {}

PainterCanvas PainterCanvas::forPrinter(QPainter &painter, QPrinter &printer) {
    const QSizeF paper = printer.pageLayout().fullRectPoints().size();
    const QRectF full = printer.paperRect(QPrinter::DevicePixel);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    // Painting starts at the printable area's corner unless the printer paints the whole
    // paper (full page); the paper's corner lies before it.
    const QPointF origin = printer.fullPage() ? QPointF() : full.topLeft() - page.topLeft();
    return PainterCanvas(painter, paper, full.width() / paper.width(), origin,
                         [&printer] { return printer.newPage(); });
}

bool PainterCanvas::newPage() {
    ++m_pages;
    if (m_pages == 1)
        return true;
    return m_nextPage ? m_nextPage() : false;
}

QRectF PainterCanvas::device(const QRectF &box) const {
    return QRectF(device(box.topLeft()), box.size() * m_scale);
}

QFont PainterCanvas::font(const TextStyle &style) const {
    QFont font;
    font.setFamilies(FaceFamilies(style.face));
    // A point size is turned into pixels by the device's resolution: size it so that it
    // covers `style.size` points of the paper at this canvas's scale.
    const int dpi = m_painter.device() ? m_painter.device()->logicalDpiY() : 96;
    font.setPointSizeF(style.size * m_scale * 72.0 / dpi);
    font.setBold(style.bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void PainterCanvas::line(QPointF from, QPointF to, double width) {
    m_painter.setPen(QPen(Qt::black, width * m_scale));
    m_painter.drawLine(device(from), device(to));
}

void PainterCanvas::frame(const QRectF &box, double width) {
    m_painter.setPen(QPen(Qt::black, width * m_scale));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(device(box));
}

void PainterCanvas::fill(const QPainterPath &shape, const QColor &color) {
    QTransform toDevice;
    toDevice.translate(m_origin.x(), m_origin.y());
    toDevice.scale(m_scale, m_scale);
    m_painter.fillPath(toDevice.map(shape), color);
}

void PainterCanvas::image(const QRectF &box, const QImage &picture) {
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_painter.drawImage(device(box), picture);
}

QSizeF PainterCanvas::measure(const QString &text, const TextStyle &style, double wrapWidth) {
    QTextLayout layout(WithLineSeparators(text), font(style), m_painter.device());
    return LayOut(layout, wrapWidth * m_scale, style.align) / m_scale;
}

void PainterCanvas::text(const QRectF &box, const QString &text, const TextStyle &style,
                         bool wrap) {
    if (text.isEmpty())
        return;
    const QRectF area = device(box);
    QTextLayout layout(WithLineSeparators(text), font(style), m_painter.device());
    const QSizeF size = LayOut(layout, wrap ? area.width() : 0, style.align);
    double x = area.x(), y = area.y();
    if (!wrap && (style.align & Qt::AlignHCenter))
        x += (area.width() - size.width()) / 2;
    else if (!wrap && (style.align & Qt::AlignRight))
        x += area.width() - size.width();
    if (style.align & Qt::AlignVCenter)
        y += (area.height() - size.height()) / 2;
    else if (style.align & Qt::AlignBottom)
        y += area.height() - size.height();
    m_painter.setPen(Qt::black);
    layout.draw(&m_painter, QPointF(x, y));
}

} // namespace reports
