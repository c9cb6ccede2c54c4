#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>

// The surface a report's pages are drawn on. Every report draws itself once, through this
// interface; the screen, the preview and a printer get it through QPainter
// (PainterCanvas), a PDF file through cairo and pango (PdfCanvas), whose text layer reads
// back as typed. Coordinates are points (1/72 inch) from the paper's top left corner.
namespace reports {

enum class Face {
    Serif, // the body of forms and rosters
    Sans,  // headings
};

struct TextStyle {
    Face face = Face::Serif;
    double size = 10.5; // points
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
};

class Canvas {
public:
    virtual ~Canvas() = default;

    // The paper of the page being drawn, in points.
    virtual QSizeF pageSize() const = 0;
    // Ends the page being drawn (if any) and starts the next one; false when the device
    // failed (the printer, the file), after which drawing is pointless.
    virtual bool newPage() = 0;

    virtual void line(QPointF from, QPointF to, double width = 0.75) = 0;
    virtual void frame(const QRectF &box, double width = 0.75) = 0;
    virtual void fill(const QPainterPath &shape, const QColor &color) = 0;
    // The image scaled into `box` (the caller keeps its aspect).
    virtual void image(const QRectF &box, const QImage &picture) = 0;

    // The size `text` takes at `style`: on one line when `wrapWidth` is 0 or less, else
    // broken into lines no wider than it (between words, or anywhere in a long word).
    virtual QSizeF measure(const QString &text, const TextStyle &style, double wrapWidth) = 0;
    // Draws `text` in `box` by `style`'s alignment, wrapped to the box's width when `wrap`.
    virtual void text(const QRectF &box, const QString &text, const TextStyle &style,
                      bool wrap) = 0;
};

} // namespace reports
