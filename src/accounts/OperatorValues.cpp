#include "OperatorValues.h"

#include "ColumnTypes.h"
#include "Schema.h"

namespace {
// Text a cell can keep and a window can show: no control character, no half of a
// surrogate pair.
bool Storable(const QString &text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
        if (c.isHighSurrogate() && (i + 1 == text.size() || !text[i + 1].isLowSurrogate()))
            return false;
        if (c.isLowSurrogate() && (i == 0 || !text[i - 1].isHighSurrogate()))
            return false;
    }
    return true;
}
} // namespace

// The table objects cut text to the column's width without a word.
void RefuseUnlessFits(TTable &people, const QString &column, const QString &label,
                      const QString &value) {
    if (!Storable(value))
        throw AccountRefusal(QStringLiteral("%1含有不能保存的字符!").arg(label));
    // The earlier system's tables, and the programs still reading their copies, know GBK only.
    if (!IsGbkText(value))
        throw AccountRefusal(QStringLiteral("%1含有 GBK 以外的字符!").arg(label));
    const int width = people.FieldByName(column).Size();
    if (width > 0 && CutToWidth(value, width) != value)
        throw AccountRefusal(QStringLiteral("%1太长，最多 %2 个字节!").arg(label).arg(width));
}

void RefuseUnlessFits(TTable &people, const AccountBook::OperatorRow &row) {
    RefuseUnlessFits(people, Col::Name, Col::Name, row.name);
    RefuseUnlessFits(people, Col::LevelNo, Col::LevelNo, row.levelNo);
    RefuseUnlessFits(people, Col::LevelName, Col::LevelName, row.levelName);
}
