#include "Password.h"

#include "Exceptions.h"

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <cstring>
#include <optional>
#include <sodium.h>

static_assert(HashBounds::MinMemoryKiB * 1024 == crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE);
static_assert(NewHashParameters::MemoryKiB * 1024 == crypto_pwhash_MEMLIMIT_INTERACTIVE);
static_assert(NewHashParameters::Passes == crypto_pwhash_OPSLIMIT_INTERACTIVE);

namespace {
void EnsureSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw Exception(QStringLiteral("无法初始化口令校验"));
}

// Holds the UTF-8 bytes of a typed password and wipes them however the check ends.
class WipedBytes {
public:
    explicit WipedBytes(const QString &text) : bytes_(text.toUtf8()) {}
    ~WipedBytes() { sodium_memzero(bytes_.data(), static_cast<size_t>(bytes_.size())); }
    WipedBytes(const WipedBytes &) = delete;
    WipedBytes &operator=(const WipedBytes &) = delete;
    const char *data() const { return bytes_.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(bytes_.size()); }

private:
    QByteArray bytes_;
};
// Reads the decimal number at the front of `text` and drops it from there. The hash
// library reads the same digits: no sign, no leading zero, and here at most 10 digits,
// so the value cannot overflow.
std::optional<unsigned long> TakeNumber(QByteArrayView &text) {
    qsizetype digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    if (digits == 0 || digits > 10 || (text[0] == '0' && digits > 1))
        return std::nullopt;
    unsigned long value = 0;
    for (qsizetype i = 0; i < digits; ++i)
        value = value * 10 + static_cast<unsigned long>(text[i] - '0');
    text = text.sliced(digits);
    return value;
}

bool TakeText(QByteArrayView &text, QByteArrayView expected) {
    if (!text.startsWith(expected))
        return false;
    text = text.sliced(expected.size());
    return true;
}

// Drops a non-empty run of base-64 digits (no padding) that ends at the next "$", or for
// the `last` part at the end of the text; false when there is no such run.
bool TakeBase64(QByteArrayView &text, bool last) {
    qsizetype length = 0;
    while (length < text.size() && text[length] != '$') {
        const char c = text[length];
        const bool digit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '+' || c == '/';
        if (!digit)
            return false;
        ++length;
    }
    if (length == 0 || (last && length != text.size()))
        return false;
    text = text.sliced(length);
    return true;
}

bool InRange(std::optional<unsigned long> value, unsigned long low, unsigned long high) {
    return value && *value >= low && *value <= high;
}

// "$argon2id$v=19$m=<KiB>,t=<passes>,p=<lanes>$<salt>$<hash>", each setting in bounds.
bool IsBoundedHash(QByteArrayView text) {
    if (!TakeText(text, "$argon2id$v=19$m="))
        return false;
    const auto memory = TakeNumber(text);
    if (!TakeText(text, ",t="))
        return false;
    const auto passes = TakeNumber(text);
    if (!TakeText(text, ",p="))
        return false;
    const auto lanes = TakeNumber(text);
    return InRange(memory, HashBounds::MinMemoryKiB, HashBounds::MaxMemoryKiB) &&
           InRange(passes, HashBounds::MinPasses, HashBounds::MaxPasses) &&
           InRange(lanes, 1, HashBounds::MaxLanes) && TakeText(text, "$") &&
           TakeBase64(text, false) && TakeText(text, "$") && TakeBase64(text, true);
}

} // namespace

StoredPassword ClassifyStoredPassword(const QString &stored) {
    if (stored.isEmpty())
        return StoredPassword::None;
    if (stored.size() >= qsizetype(crypto_pwhash_STRBYTES))
        return StoredPassword::Unusable;
    // A hash string is ASCII; any other character makes the value no hash.
    for (QChar c : stored) {
        if (c.unicode() > 0x7f)
            return StoredPassword::Unusable;
    }
    const QByteArray bytes = stored.toLatin1();
    return IsBoundedHash(bytes) ? StoredPassword::Hash : StoredPassword::Unusable;
}

QString HashPassword(const QString &password) {
    EnsureSodium();
    WipedBytes typed(password);
    std::array<char, crypto_pwhash_STRBYTES> hash{};
    if (crypto_pwhash_str(hash.data(), typed.data(), typed.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw Exception(QStringLiteral("无法生成口令的散列值：内存不足"));
    return QString::fromLatin1(hash.data());
}

bool VerifyPassword(const QString &stored, const QString &typed) {
    WipedBytes typedBytes(typed);
    switch (ClassifyStoredPassword(stored)) {
    case StoredPassword::None:
        return typed.isEmpty();
    case StoredPassword::Unusable:
        return false;
    case StoredPassword::Hash:
        break;
    }
    const QByteArray storedBytes = stored.toLatin1();
    // crypto_pwhash_str_verify reads a NUL-terminated string of at most STRBYTES; the
    // classification has checked the length.
    std::array<char, crypto_pwhash_STRBYTES> hash{};
    std::memcpy(hash.data(), storedBytes.constData(), static_cast<size_t>(storedBytes.size()));
    EnsureSodium();
    return crypto_pwhash_str_verify(hash.data(), typedBytes.data(), typedBytes.size()) == 0;
}
