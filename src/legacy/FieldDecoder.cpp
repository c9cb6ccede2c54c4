#include "FieldDecoder.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <bit>
#include <cmath>
#include <cstring>

namespace legacy {

namespace {

// Day 1 is 1 January of the year 1 (proleptic Gregorian calendar).
constexpr qint64 JulianDayBeforeDayOne = 1721425;
constexpr qint64 MsPerDay = 86400000;

bool AllZero(const char *bytes, int size) {
    for (int i = 0; i < size; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}

std::uint32_t LowFirst32(const char *bytes) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

QDate DateOfDay(qint64 day) {
    if (day < 1)
        throw FieldFault{QStringLiteral("日期 %1 不是有效值").arg(day)};
    const QDate date = QDate::fromJulianDay(JulianDayBeforeDayOne + day);
    if (!date.isValid())
        throw FieldFault{QStringLiteral("日期 %1 不是有效值").arg(day)};
    return date;
}

QTime TimeOfMs(qint64 ms) {
    if (ms < 0 || ms >= MsPerDay)
        throw FieldFault{QStringLiteral("时间 %1 毫秒不是有效值").arg(ms)};
    return QTime::fromMSecsSinceStartOfDay(int(ms));
}

// 17 bytes: a first byte of 0x80 (positive) | 0x40 | number of decimals, then 32 digits
// one per nibble, most significant first; a negative value has every digit nibble
// complemented (and bit 7 of the first byte clear).
QString BcdText(const char *bytes) {
    const unsigned first = static_cast<unsigned char>(bytes[0]);
    const bool negative = (first & 0x80) == 0;
    const int decimals = int(first & 0x3F);
    if (decimals > 32)
        throw FieldFault{QStringLiteral("BCD 值的小数位数 %1 不是有效值").arg(decimals)};
    QString digits;
    digits.reserve(32);
    bool zero = true;
    for (int i = 0; i < 32; ++i) {
        const unsigned byte = static_cast<unsigned char>(bytes[1 + i / 2]);
        unsigned nibble = (i % 2 == 0) ? byte >> 4 : byte & 0x0F;
        if (negative)
            nibble = 0x0F - nibble;
        if (nibble > 9)
            throw FieldFault{QStringLiteral("BCD 值含有不是数字的半字节")};
        zero = zero && nibble == 0;
        digits += QLatin1Char(char('0' + nibble));
    }
    QString whole = digits.left(32 - decimals);
    while (whole.size() > 1 && whole.front() == QLatin1Char('0'))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    const QString fraction = digits.right(decimals);
    QString text = whole;
    if (decimals > 0)
        text += QLatin1Char('.') + fraction;
    if (negative && !zero)
        text.prepend(QLatin1Char('-'));
    return text;
}

} // namespace

bool DecodeInteger(const char *bytes, int size, qint64 &value) {
    if (AllZero(bytes, size))
        return false;
    std::uint64_t raw = 0;
    for (int i = 0; i < size; ++i)
        raw = (raw << 8) | static_cast<unsigned char>(bytes[i]);
    const std::uint64_t sign = std::uint64_t(1) << (8 * size - 1);
    raw ^= sign;
    // Sign-extend from `size` bytes.
    value = (raw & sign) ? qint64(raw) - qint64(sign << 1) : qint64(raw);
    return true;
}

bool DecodeDouble(const char *bytes, double &value) {
    if (AllZero(bytes, 8))
        return false;
    std::uint64_t raw = 0;
    for (int i = 0; i < 8; ++i)
        raw = (raw << 8) | static_cast<unsigned char>(bytes[i]);
    const std::uint64_t sign = std::uint64_t(1) << 63;
    raw = (raw & sign) ? raw ^ sign : ~raw;
    value = std::bit_cast<double>(raw);
    return true;
}

QVariant FieldDecoder::Text(const char *bytes, int size) {
    const int length = int(qstrnlen(bytes, size_t(size)));
    if (length == 0)
        return {};
    std::optional<QString> text = text_.Decode(bytes, length);
    if (!text)
        throw FieldFault{QStringLiteral("不是有效的 GBK 文字")};
    return *text;
}

QVariant FieldDecoder::Memo(const Field &field, const char *bytes) {
    const int leader = field.width - 10;
    MemoPointer pointer;
    pointer.offset = LowFirst32(bytes + leader);
    pointer.length = LowFirst32(bytes + leader + 4);
    pointer.modification = static_cast<unsigned char>(bytes[leader + 8]) |
                           (static_cast<unsigned char>(bytes[leader + 9]) << 8);
    if (pointer.length == 0)
        return {};
    QByteArray data;
    if (pointer.offset == 0 && pointer.length <= std::uint32_t(leader))
        data = QByteArray(bytes, int(pointer.length));
    else
        data = readMemo_(field, pointer);
    if (!IsMemoText(field.type))
        return data;
    // A memo's text may end in NULs, as an alpha field does.
    const int length = int(qstrnlen(data.constData(), size_t(data.size())));
    if (length == 0)
        return {};
    std::optional<QString> text = text_.Decode(data.constData(), length);
    if (!text)
        throw FieldFault{QStringLiteral("不是有效的 GBK 文字")};
    return *text;
}

QVariant FieldDecoder::Decode(const Field &field, const char *bytes) {
    qint64 integer = 0;
    double real = 0;
    switch (field.type) {
    case FieldType::Alpha:
        return Text(bytes, field.width);
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::AutoIncrement:
        if (!DecodeInteger(bytes, field.width, integer))
            return {};
        return qlonglong(integer);
    case FieldType::Number:
    case FieldType::Money:
        if (!DecodeDouble(bytes, real))
            return {};
        return real;
    case FieldType::Logical: {
        const unsigned byte = static_cast<unsigned char>(bytes[0]);
        if (byte == 0)
            return {};
        if (byte == 0x80 || byte == 0x81)
            return byte == 0x81;
        throw FieldFault{
            QStringLiteral("逻辑值 0x%1 不是有效值").arg(byte, 2, 16, QLatin1Char('0'))};
    }
    case FieldType::Date:
        if (!DecodeInteger(bytes, 4, integer))
            return {};
        return DateOfDay(integer);
    case FieldType::Time:
        if (!DecodeInteger(bytes, 4, integer))
            return {};
        return TimeOfMs(integer);
    case FieldType::Timestamp: {
        if (!DecodeDouble(bytes, real))
            return {};
        if (!std::isfinite(real) || real < MsPerDay || real > 1e17)
            throw FieldFault{QStringLiteral("时间戳 %1 不是有效值").arg(real)};
        const qint64 ms = qint64(std::llround(real));
        return QDateTime(DateOfDay(ms / MsPerDay), TimeOfMs(ms % MsPerDay), Qt::UTC);
    }
    case FieldType::Bcd:
        if (AllZero(bytes, 17))
            return {};
        return BcdText(bytes);
    case FieldType::Bytes:
        if (AllZero(bytes, field.width))
            return {};
        return QByteArray(bytes, field.width);
    case FieldType::Memo:
    case FieldType::Blob:
    case FieldType::FormattedMemo:
    case FieldType::Ole:
    case FieldType::Graphic:
        return Memo(field, bytes);
    }
    return {};
}

} // namespace legacy
