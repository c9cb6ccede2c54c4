#pragma once

#include <QString>

// Full-width ASCII forms (U+FF01–U+FF5E, "１２３ＡＢ－") and the ideographic space made
// their ASCII selves, as an input method in full-width mode types digits and letters.
QString HalfWidth(const QString &text);
