#include "PdfCanvas.h"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <QFileInfo>
#include <cmath>

#include "Fonts.h"

namespace reports {
namespace {

cairo_status_t WriteToFile(void *closure, const unsigned char *data, unsigned int length) {
    auto *canvas = static_cast<PdfCanvas *>(closure);
    return canvas->write(reinterpret_cast<const char *>(data), length) ? CAIRO_STATUS_SUCCESS
                                                                       : CAIRO_STATUS_WRITE_ERROR;
}

// Pango's font description of a style, sized in the surface's units (points).
PangoFontDescription *Describe(const TextStyle &style) {
    PangoFontDescription *description = pango_font_description_new();
    pango_font_description_set_family(description,
                                      FaceFamilies(style.face).join(u',').toUtf8().constData());
    pango_font_description_set_absolute_size(description, style.size * PANGO_SCALE);
    pango_font_description_set_weight(description,
                                      style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    return description;
}

PangoAlignment HorizontalAlignment(Qt::Alignment align) {
    if (align & Qt::AlignHCenter)
        return PANGO_ALIGN_CENTER;
    if (align & Qt::AlignRight)
        return PANGO_ALIGN_RIGHT;
    return PANGO_ALIGN_LEFT;
}

} // namespace

PdfCanvas::PdfCanvas(const QString &path, QSizeF paper) : m_file(path), m_paper(paper) {
    if (!m_file.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("无法写入文件“%1”：%2")
                      .arg(QFileInfo(path).absoluteFilePath(), m_file.errorString());
        return;
    }
    m_surface =
        cairo_pdf_surface_create_for_stream(WriteToFile, this, paper.width(), paper.height());
    m_cairo = cairo_create(m_surface);
    cairo_font_options_t *options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    m_layout = pango_cairo_create_layout(m_cairo);
    PangoContext *context = pango_layout_get_context(m_layout);
    pango_cairo_context_set_font_options(context, options);
    // Advances as the face gives them, not rounded to whole points: the text is as wide
    // as QPainter measures it, so that both lay a report out alike.
    pango_context_set_round_glyph_positions(context, FALSE);
    pango_layout_context_changed(m_layout);
    cairo_font_options_destroy(options);
}

PdfCanvas::~PdfCanvas() {
    if (m_layout)
        g_object_unref(m_layout);
    if (m_cairo)
        cairo_destroy(m_cairo);
    if (m_surface)
        cairo_surface_destroy(m_surface);
    if (!m_finished)
        m_file.cancelWriting();
}

void PdfCanvas::fail(const QString &why) {
    if (m_error.isEmpty())
        m_error = why;
}

bool PdfCanvas::write(const char *data, qint64 length) {
    if (m_file.write(data, length) == length)
        return true;
    fail(QStringLiteral("无法写入文件“%1”：%2")
             .arg(QFileInfo(m_file.fileName()).absoluteFilePath(), m_file.errorString()));
    return false;
}

bool PdfCanvas::newPage() {
    if (!m_cairo)
        return false;
    if (m_pages > 0)
        cairo_show_page(m_cairo);
    ++m_pages;
    return cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS && m_error.isEmpty();
}

bool PdfCanvas::finish() {
    if (!m_cairo)
        return false;
    if (m_pages == 0)
        newPage();
    cairo_surface_finish(m_surface);
    if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS)
        fail(QStringLiteral("无法生成 PDF：%1")
                 .arg(QString::fromUtf8(cairo_status_to_string(cairo_surface_status(m_surface)))));
    if (!m_error.isEmpty())
        return false;
    m_finished = true;
    if (!m_file.commit()) {
        fail(QStringLiteral("无法写入文件“%1”：%2")
                 .arg(QFileInfo(m_file.fileName()).absoluteFilePath(), m_file.errorString()));
        return false;
    }
    return true;
}

void PdfCanvas::line(QPointF from, QPointF to, double width) {
    cairo_set_source_rgb(m_cairo, 0, 0, 0);
    cairo_set_line_width(m_cairo, width);
    cairo_move_to(m_cairo, from.x(), from.y());
    cairo_line_to(m_cairo, to.x(), to.y());
    cairo_stroke(m_cairo);
}

void PdfCanvas::frame(const QRectF &box, double width) {
    cairo_set_source_rgb(m_cairo, 0, 0, 0);
    cairo_set_line_width(m_cairo, width);
    cairo_rectangle(m_cairo, box.x(), box.y(), box.width(), box.height());
    cairo_stroke(m_cairo);
}

void PdfCanvas::fill(const QPainterPath &shape, const QColor &color) {
    cairo_new_path(m_cairo);
    for (int i = 0; i < shape.elementCount(); ++i) {
        const QPainterPath::Element e = shape.elementAt(i);
        if (e.isMoveTo()) {
            cairo_move_to(m_cairo, e.x, e.y);
        } else if (e.isLineTo()) {
            cairo_line_to(m_cairo, e.x, e.y);
        } else if (e.isCurveTo() && i + 2 < shape.elementCount()) {
            const QPainterPath::Element c2 = shape.elementAt(i + 1);
            const QPainterPath::Element end = shape.elementAt(i + 2);
            cairo_curve_to(m_cairo, e.x, e.y, c2.x, c2.y, end.x, end.y);
            i += 2;
        }
    }
    cairo_close_path(m_cairo);
    cairo_set_source_rgba(m_cairo, color.redF(), color.greenF(), color.blueF(), color.alphaF());
    cairo_set_fill_rule(m_cairo, shape.fillRule() == Qt::WindingFill ? CAIRO_FILL_RULE_WINDING
                                                                     : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(m_cairo);
}

void PdfCanvas::image(const QRectF &box, const QImage &picture) {
    if (picture.isNull() || box.isEmpty())
        return;
    // A photo needs no more than 300 dots per inch of its box.
    QImage scaled = picture;
    const QSize most(int(std::ceil(box.width() * 300 / 72)),
                     int(std::ceil(box.height() * 300 / 72)));
    if (scaled.width() > most.width() || scaled.height() > most.height())
        scaled = scaled.scaled(most, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled = scaled.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    cairo_surface_t *source =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, scaled.width(), scaled.height());
    cairo_surface_flush(source);
    const int stride = cairo_image_surface_get_stride(source);
    unsigned char *target = cairo_image_surface_get_data(source);
    for (int y = 0; y < scaled.height(); ++y)
        memcpy(target + y * stride, scaled.constScanLine(y), size_t(scaled.width()) * 4);
    cairo_surface_mark_dirty(source);
    cairo_save(m_cairo);
    cairo_translate(m_cairo, box.x(), box.y());
    cairo_scale(m_cairo, box.width() / scaled.width(), box.height() / scaled.height());
    cairo_set_source_surface(m_cairo, source, 0, 0);
    cairo_paint(m_cairo);
    cairo_restore(m_cairo);
    cairo_surface_destroy(source);
}

void PdfCanvas::prepare(const QString &text, const TextStyle &style, double wrapWidth) {
    PangoFontDescription *description = Describe(style);
    pango_layout_set_font_description(m_layout, description);
    pango_font_description_free(description);
    pango_layout_set_wrap(m_layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_width(m_layout, wrapWidth > 0 ? int(wrapWidth * PANGO_SCALE) : -1);
    pango_layout_set_alignment(m_layout, HorizontalAlignment(style.align));
    const QByteArray utf8 = text.toUtf8();
    pango_layout_set_text(m_layout, utf8.constData(), int(utf8.size()));
}

QSizeF PdfCanvas::measure(const QString &text, const TextStyle &style, double wrapWidth) {
    if (!m_layout)
        return {};
    prepare(text, style, wrapWidth);
    PangoRectangle logical;
    pango_layout_get_extents(m_layout, nullptr, &logical);
    return {double(logical.width) / PANGO_SCALE, double(logical.height) / PANGO_SCALE};
}

void PdfCanvas::text(const QRectF &box, const QString &text, const TextStyle &style, bool wrap) {
    if (!m_layout || text.isEmpty())
        return;
    prepare(text, style, wrap ? box.width() : 0);
    PangoRectangle logical;
    pango_layout_get_extents(m_layout, nullptr, &logical);
    const double width = double(logical.width) / PANGO_SCALE;
    const double height = double(logical.height) / PANGO_SCALE;
    // A wrapped layout aligns its lines within the box's width itself.
    double x = box.x();
    if (!wrap && (style.align & Qt::AlignHCenter))
        x += (box.width() - width) / 2;
    else if (!wrap && (style.align & Qt::AlignRight))
        x += box.width() - width;
    double y = box.y();
    if (style.align & Qt::AlignVCenter)
        y += (box.height() - height) / 2;
    else if (style.align & Qt::AlignBottom)
        y += box.height() - height;
    cairo_set_source_rgb(m_cairo, 0, 0, 0);
    cairo_move_to(m_cairo, wrap ? x : x - double(logical.x) / PANGO_SCALE, y);
    pango_cairo_show_layout(m_cairo, m_layout);
}

} // namespace reports
