#include "Printable.h"

namespace admin {

namespace {

bool ReordersText(char16_t c) {
    return (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069) || c == 0x200e ||
           c == 0x200f || c == 0x061c;
}

QString Escape(char16_t c) {
    switch (c) {
    case u'\n':
        return QStringLiteral("\\n");
    case u'\r':
        return QStringLiteral("\\r");
    case u'\t':
        return QStringLiteral("\\t");
    case 0x1b:
        return QStringLiteral("\\e");
    case u'\\':
        return QStringLiteral("\\\\");
    default:
        break;
    }
    const int width = c < 0x100 ? 2 : 4;
    return (width == 2 ? QStringLiteral("\\x") : QStringLiteral("\\u")) +
           QStringLiteral("%1").arg(uint(c), width, 16, QLatin1Char('0'));
}

bool NeedsEscape(char16_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == u'\\' || c == 0x2028 || c == 0x2029 ||
           ReordersText(c);
}

} // namespace

QString Printable(const QString &text) {
    QString shown;
    shown.reserve(text.size());
    for (QChar c : text) {
        if (NeedsEscape(c.unicode()))
            shown += Escape(c.unicode());
        else
            shown += c;
    }
    return shown;
}

} // namespace admin
