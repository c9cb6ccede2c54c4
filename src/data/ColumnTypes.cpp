#include "ColumnTypes.h"

#include <QStringEncoder>
#include <algorithm>
#include <array>

namespace {
// The type's leading run of A-Z and "_": its first word.
QStringView FirstWord(QStringView type) {
    qsizetype end = 0;
    while (end < type.size() && ((type[end] >= u'A' && type[end] <= u'Z') || type[end] == u'_'))
        ++end;
    return type.first(end);
}

bool AsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The digits after the first "(" that has digits after it, spaces between allowed; empty
// when none has.
QStringView FirstWidth(QStringView type) {
    for (qsizetype open = type.indexOf(u'('); open >= 0; open = type.indexOf(u'(', open + 1)) {
        qsizetype first = open + 1;
        while (first < type.size() && QStringView(u" \t\n\v\f\r").contains(type[first]))
            ++first;
        qsizetype end = first;
        while (end < type.size() && AsciiDigit(type[end]))
            ++end;
        if (end > first)
            return type.sliced(first, end - first);
    }
    return {};
}
} // namespace

// Read by hand rather than by regular expressions: every table opened at start-up asks
// this for every column, and compiling the expressions there cost start-up time and the
// expression engine's pages in memory.
ColumnInfo ColumnFromDeclaredType(const QString &name, const QString &declaredType) {
    ColumnInfo column;
    column.name = name;
    const QString type = declaredType.trimmed().toUpper();
    const QStringView word = FirstWord(type);
    if (word == QLatin1String("BOOLEAN") || word == QLatin1String("BOOL") ||
        word == QLatin1String("LOGICAL")) {
        column.type = TFieldType::ftBoolean;
        return column;
    }
    const QStringView width = FirstWidth(type);
    if (!width.isEmpty()) {
        // Any run of digits: one too long for a number is wider than the widest too.
        bool fits = false;
        const qlonglong declared = width.toLongLong(&fits);
        column.size = fits ? static_cast<int>(std::min<qlonglong>(declared, kMaxColumnWidth))
                           : kMaxColumnWidth;
    }
    return column;
}

int ReadCharacters(const ColumnInfo &column) {
    if (column.type == TFieldType::ftBoolean)
        return kFlagReadCharacters;
    return column.size > 0 ? column.size : kUnlimitedReadCharacters;
}

namespace {
// Every character of these ranges is in GBK, so its GB18030 form is known without asking
// the converter: ASCII is one byte, the unified ideographs two.
int KnownGb18030Length(char16_t unit) {
    if (unit < 0x80)
        return 1;
    if (unit >= 0x4E00 && unit <= 0x9FA5)
        return 2;
    return 0;
}

// The GB18030 length of one character outside the known ranges. The converter is made
// once per thread (making one costs more than reading a row), and each character of the
// basic plane is asked about once.
int AskedGb18030Length(QStringView character) {
    thread_local QStringEncoder encoder("GB18030", QStringConverter::Flag::Stateless);
    thread_local std::array<quint8, 0x10000> knownBasic{}; // 0: not asked yet
    quint8 *known = character.size() == 1 ? &knownBasic[character.front().unicode()] : nullptr;
    if (known != nullptr && *known != 0)
        return *known;
    const int length = encoder.isValid()
                           ? static_cast<int>(QByteArray(encoder.encode(character)).size())
                           : (character.size() == 2 ? 4 : 2); // no converter: the common case
    if (known != nullptr)
        *known = static_cast<quint8>(length);
    return length;
}
} // namespace

QString CutToWidth(const QString &text, int width) {
    // No GB18030 character takes more than 4 bytes per UTF-16 unit.
    if (width <= 0 || text.size() * 4 <= width)
        return text;
    const QStringView units(text);
    qsizetype i = 0;
    qint64 bytes = 0;
    while (i < units.size()) {
        const char16_t unit = units[i].unicode();
        qsizetype length = 1;
        int characterBytes = KnownGb18030Length(unit);
        if (characterBytes == 0) {
            if (QChar::isHighSurrogate(unit) && i + 1 < units.size() &&
                units[i + 1].isLowSurrogate())
                length = 2;
            characterBytes = AskedGb18030Length(units.mid(i, length));
        }
        if (bytes + characterBytes > width)
            return text.left(i);
        bytes += characterBytes;
        i += length;
    }
    return text;
}

bool IsGbkText(const QString &text) {
    const QStringView units(text);
    for (qsizetype i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i].unicode();
        if (KnownGb18030Length(unit) != 0)
            continue;
        if (QChar::isSurrogate(unit) || AskedGb18030Length(units.mid(i, 1)) > 2)
            return false;
    }
    return true;
}

QString CutToCharacters(const QString &text, int characters) {
    if (text.size() <= characters)
        return text;
    qsizetype i = 0;
    for (int counted = 0; counted < characters && i < text.size(); ++counted)
        i += text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                              : 1;
    return text.left(i);
}

QString CutUtf8ToWidth(const char *utf8, qsizetype bytes, int width) {
    const QString text = QString::fromUtf8(utf8, bytes);
    // As many UTF-16 units as UTF-8 bytes: every character is ASCII, one GB18030 byte.
    if (text.size() == bytes)
        return width > 0 && bytes > width ? text.left(width) : text;
    return CutToWidth(text, width);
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

std::optional<QVariant> FlagFromTypedText(const QString &text) {
    if (text.isEmpty())
        return QVariant();
    const QString word = text.toLower();
    if (word == QLatin1String("true"))
        return QVariant(true);
    if (word == QLatin1String("false"))
        return QVariant(false);
    return std::nullopt;
}
