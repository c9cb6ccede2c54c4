#pragma once

#include <QByteArray>
#include <QString>

// Typed passwords are never kept after use: these overwrite a copy's characters before it
// goes. A copy that shares its buffer with another text is detached first, so that only
// this copy is overwritten.
void WipeText(QString &text);
void WipeBytes(QByteArray &bytes);
