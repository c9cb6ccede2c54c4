#pragma once

#include <QByteArray>

// Typed passwords are never kept after use: this overwrites a copy of one before it goes.
// A copy that shares its buffer with another is detached first, so that only this copy is
// overwritten.
void WipeBytes(QByteArray &bytes);
