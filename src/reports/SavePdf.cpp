#include "SavePdf.h"

#include "PdfCanvas.h"

namespace reports {

QString SavePdf(const QString &path, QSizeF paper, const std::function<bool(Canvas &)> &draw) {
    PdfCanvas canvas(path, paper);
    if (!canvas.isOpen())
        return canvas.errorString();
    // An unfinished drawing is never put in place: the canvas drops its file unfinished.
    if (!draw(canvas))
        return canvas.errorString().isEmpty() ? QStringLiteral("报表未能画完，文件未写入。")
                                              : canvas.errorString();
    if (!canvas.finish())
        return canvas.errorString();
    return {};
}

} // namespace reports
