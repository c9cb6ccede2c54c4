#pragma once

#include <QString>

// Job numbers are compared ignoring ASCII letter case only, as the stores' lookups do
// (the engine's NOCASE, the server's lower() on "C"): "Ä" and "ä" stay two job numbers.
QString AsciiLower(const QString &text);
bool SameIgnoringAsciiCase(const QString &a, const QString &b);
