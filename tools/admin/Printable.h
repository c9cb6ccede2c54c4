#pragma once

#include <QString>

namespace admin {

// `text` as it may reach a terminal: control characters (C0, DEL, C1), line and paragraph
// separators and the bidirectional overrides shown as escapes (\n, \r, \t, \e, \xNN,
// \uNNNN) and a backslash doubled, so that a value read from a table can neither move the
// cursor, recolour the screen nor reorder the line, and what is shown reads back exactly.
QString Printable(const QString &text);

} // namespace admin
