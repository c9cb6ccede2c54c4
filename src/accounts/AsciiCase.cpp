#include "AsciiCase.h"

QString AsciiLower(const QString &text) {
    QString lower = text;
    for (QChar &c : lower) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return lower;
}

bool SameIgnoringAsciiCase(const QString &a, const QString &b) {
    return a.size() == b.size() && AsciiLower(a) == AsciiLower(b);
}
