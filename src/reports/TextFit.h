#pragma once

#include <QRectF>
#include <QString>

#include "Canvas.h"

namespace reports {

// How a text is set in a box: the size it gets and whether it is broken into lines.
struct Fit {
    double size = 0;
    bool wrap = false;
};

// A text too long for its box is first made smaller on its one line (down to three
// quarters of its size), then broken into lines at the largest size whose lines fit;
// it never spills out of the box nor is cut.
Fit FitText(Canvas &canvas, QSizeF room, const QString &text, const TextStyle &style);

// Draws `text` fitted inside `box`, a little in from its lines.
void DrawFitted(Canvas &canvas, const QRectF &box, const QString &text, const TextStyle &style);

// The height of `text` broken into lines of `width` at `style`, counted in lines of a
// fixed height: both canvases measure the same lines a little differently, and a report
// must break its pages at the same places on the screen and on paper.
double WrappedHeight(Canvas &canvas, const QString &text, const TextStyle &style, double width);

// A box drawn in lines with its text fitted inside.
void DrawCell(Canvas &canvas, const QRectF &box, const QString &text, const TextStyle &style);

} // namespace reports
