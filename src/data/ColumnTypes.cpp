#include "ColumnTypes.h"

#include <QRegularExpression>
#include <QStringEncoder>

ColumnInfo ColumnFromDeclaredType(const QString &name, const QString &declaredType) {
    ColumnInfo column;
    column.name = name;
    const QString type = declaredType.trimmed().toUpper();
    static const QRegularExpression firstWord(QStringLiteral("^([A-Z_]+)"));
    const QString word = firstWord.match(type).captured(1);
    if (word == QLatin1String("BOOLEAN") || word == QLatin1String("BOOL") ||
        word == QLatin1String("LOGICAL")) {
        column.type = TFieldType::ftBoolean;
        return column;
    }
    static const QRegularExpression width(QStringLiteral("\\(\\s*(\\d{1,9})"));
    const QRegularExpressionMatch match = width.match(type);
    if (match.hasMatch())
        column.size = match.captured(1).toInt();
    return column;
}

namespace {
int Gb18030Length(QStringView character) {
    QStringEncoder encoder("GB18030");
    if (!encoder.isValid()) // no converter: count as the common case would
        return character.size() == 2 ? 4 : (character.front().unicode() < 0x80 ? 1 : 2);
    return static_cast<int>(QByteArray(encoder.encode(character)).size());
}
} // namespace

QString CutToWidth(const QString &text, int width) {
    // No GB18030 character takes more than 4 bytes per UTF-16 unit.
    if (width <= 0 || text.size() * 4 <= width)
        return text;
    qsizetype i = 0;
    int bytes = 0;
    while (i < text.size()) {
        const qsizetype units =
            (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2
                                                                                               : 1;
        const int length = Gb18030Length(QStringView(text).mid(i, units));
        if (bytes + length > width)
            break;
        bytes += length;
        i += units;
    }
    return text.left(i);
}

QString ValueText(const QVariant &value) {
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}

bool SameValue(const QVariant &a, const QVariant &b) {
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (a.typeId() != b.typeId())
        return false;
    if (a.typeId() == QMetaType::Bool)
        return a.toBool() == b.toBool();
    return a.toString() == b.toString();
}

QVariant FlagFromText(const QString &text) {
    const QString word = text.trimmed().toLower();
    if (word == QLatin1String("true") || word == QLatin1String("t") ||
        word == QLatin1String("yes") || word == QLatin1String("y"))
        return true;
    if (word == QLatin1String("false") || word == QLatin1String("f") ||
        word == QLatin1String("no") || word == QLatin1String("n"))
        return false;
    bool isNumber = false;
    const double number = word.toDouble(&isNumber);
    if (isNumber)
        return number != 0.0;
    return QVariant();
}
