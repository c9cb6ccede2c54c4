#pragma once

#include <QSaveFile>
#include <QSizeF>
#include <QString>

#include "Canvas.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _PangoLayout PangoLayout;

namespace reports {

// A PDF file drawn with cairo and pango. Each glyph carries the characters it was drawn
// from, so the text layer reads back as typed, rare characters of names included. The
// file is written beside its place and moved there by finish(): a failed or abandoned
// drawing leaves an older file of that name as it was.
class PdfCanvas final : public Canvas {
public:
    PdfCanvas(const QString &path, QSizeF paper);
    ~PdfCanvas() override;
    PdfCanvas(const PdfCanvas &) = delete;
    PdfCanvas &operator=(const PdfCanvas &) = delete;

    // False when the file cannot be made; errorString() says why.
    bool isOpen() const { return m_cairo != nullptr; }
    QString errorString() const { return m_error; }
    // Ends the last page and puts the file in its place; false (errorString()) on failure.
    bool finish();
    int pageCount() const { return m_pages; }

    QSizeF pageSize() const override { return m_paper; }
    bool newPage() override;
    void line(QPointF from, QPointF to, double width) override;
    void frame(const QRectF &box, double width) override;
    void fill(const QPainterPath &shape, const QColor &color) override;
    void image(const QRectF &box, const QImage &picture) override;
    QSizeF measure(const QString &text, const TextStyle &style, double wrapWidth) override;
    void text(const QRectF &box, const QString &text, const TextStyle &style, bool wrap) override;

    // Called by cairo with the file's bytes.
    bool write(const char *data, qint64 length);

private:
    void prepare(const QString &text, const TextStyle &style, double wrapWidth);
    void fail(const QString &why);

    QSaveFile m_file;
    QSizeF m_paper;
    QString m_error;
    cairo_surface_t *m_surface = nullptr;
    cairo_t *m_cairo = nullptr;
    PangoLayout *m_layout = nullptr;
    int m_pages = 0;
    bool m_finished = false;
};

} // namespace reports
