#include "TextFit.h"

#include <algorithm>
#include <cmath>

namespace reports {
namespace {

constexpr double Padding = 2.5;          // between a box's lines and its text
constexpr double SmallestOneLine = 0.75; // of the size: below it, lines are broken instead
constexpr double Smallest = 1.0;         // points: a floor the search never goes under
constexpr double Slack = 0.995;          // measuring again at a smaller size may round up

TextStyle Sized(TextStyle style, double size) {
    style.size = size;
    return style;
}

} // namespace

Fit FitText(Canvas &canvas, QSizeF room, const QString &text, const TextStyle &style) {
    if (text.isEmpty() || room.width() <= 0 || room.height() <= 0)
        return {style.size, false};
    const QSizeF natural = canvas.measure(text, style, 0);
    const double oneLine =
        style.size * std::min({1.0, room.width() / std::max(natural.width(), 0.01),
                               room.height() / std::max(natural.height(), 0.01)});
    if (oneLine >= style.size * Slack)
        return {style.size, false};
    if (oneLine >= style.size * SmallestOneLine)
        return {oneLine * Slack, false};

    // Broken into lines: the height grows as the size does, so the largest size that
    // fits is found by halving.
    const auto fits = [&](double size) {
        const QSizeF wrapped = canvas.measure(text, Sized(style, size), room.width());
        return wrapped.height() <= room.height() && wrapped.width() <= room.width() + 0.01;
    };
    double low = Smallest, high = style.size;
    if (fits(high))
        low = high;
    else
        for (int step = 0; step < 12 && high - low > 0.05; ++step) {
            const double middle = (low + high) / 2;
            (fits(middle) ? low : high) = middle;
        }
    if (oneLine * Slack >= low)
        return {oneLine * Slack, false};
    if (low <= Smallest && !fits(low))
        return {std::min(low, oneLine * Slack), false};
    return {low, true};
}

void DrawFitted(Canvas &canvas, const QRectF &box, const QString &text, const TextStyle &style) {
    if (text.isEmpty())
        return;
    const QRectF inner = box.adjusted(Padding, Padding / 2, -Padding, -Padding / 2);
    const Fit fit = FitText(canvas, inner.size(), text, style);
    // Lines of their own are aligned each within the box, as wrapped lines are; they fit
    // its width already, so laying them out in it breaks none of them.
    canvas.text(inner, text, Sized(style, fit.size), fit.wrap || text.contains(u'\n'));
}

double WrappedHeight(Canvas &canvas, const QString &text, const TextStyle &style, double width) {
    const double line = canvas.measure(QStringLiteral("国"), style, 0).height();
    const double height =
        canvas.measure(text.isEmpty() ? QStringLiteral("国") : text, style, width - 2 * Padding)
            .height();
    const double lines = std::max(1.0, std::round(height / std::max(line, 0.01)));
    return lines * style.size * 1.5 + Padding;
}

void DrawCell(Canvas &canvas, const QRectF &box, const QString &text, const TextStyle &style) {
    canvas.frame(box, 0.6);
    DrawFitted(canvas, box, text, style);
}

} // namespace reports
