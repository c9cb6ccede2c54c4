#pragma once

#include <QSizeF>

namespace reports {

enum class PaperSize { A4, A3 };
enum class Orientation { Portrait, Landscape };

struct Paper {
    PaperSize size = PaperSize::A4;
    Orientation orientation = Orientation::Portrait;

    // In points.
    QSizeF points() const {
        const QSizeF portrait =
            size == PaperSize::A3 ? QSizeF(841.89, 1190.55) : QSizeF(595.28, 841.89);
        return orientation == Orientation::Landscape ? portrait.transposed() : portrait;
    }
};

} // namespace reports
