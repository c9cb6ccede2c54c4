#pragma once

#include <QSizeF>
#include <QString>
#include <functional>

#include "Canvas.h"

namespace reports {

// Draws a report into the PDF file `path` (the pages by `draw`, on paper of `paper`
// points). Returns the reason it failed, or an empty text; a failure leaves what was at
// `path` before as it was.
QString SavePdf(const QString &path, QSizeF paper, const std::function<bool(Canvas &)> &draw);

} // namespace reports
