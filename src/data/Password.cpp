#include "Password.h"

#include "Exceptions.h"

#include <QByteArray>
#include <array>
#include <cstring>
#include <sodium.h>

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
} // namespace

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
    if (stored.isEmpty())
        return typed.isEmpty();
    const QByteArray storedBytes = stored.toUtf8();
    // crypto_pwhash_str_verify reads a NUL-terminated string of at most STRBYTES.
    std::array<char, crypto_pwhash_STRBYTES> hash{};
    if (storedBytes.size() >= static_cast<qsizetype>(hash.size()))
        return false;
    std::memcpy(hash.data(), storedBytes.constData(), static_cast<size_t>(storedBytes.size()));
    EnsureSodium();
    return crypto_pwhash_str_verify(hash.data(), typedBytes.data(), typedBytes.size()) == 0;
}
