#include "Secret.h"

#include <sodium.h>

namespace admin {

Secret::Secret(Secret &&other) noexcept : bytes_(std::move(other.bytes_)) {
    other.Wipe();
}

Secret &Secret::operator=(Secret &&other) noexcept {
    if (this != &other) {
        Wipe();
        bytes_ = std::move(other.bytes_);
        other.Wipe();
    }
    return *this;
}

Secret::~Secret() {
    Wipe();
}

bool Secret::operator==(const Secret &other) const {
    return bytes_.size() == other.bytes_.size() &&
           (bytes_.empty() ||
            sodium_memcmp(bytes_.data(), other.bytes_.data(), bytes_.size()) == 0);
}

void Secret::Wipe() {
    // Wipe the whole capacity: a moved-from or shrunk string may keep old bytes there.
    if (bytes_.capacity() > 0) {
        bytes_.resize(bytes_.capacity());
        sodium_memzero(bytes_.data(), bytes_.size());
    }
    bytes_.clear();
}

void WipeString(QString &text) {
    if (!text.isEmpty() && !text.isDetached())
        text.detach(); // never wipe a buffer another QString shares
    if (!text.isEmpty())
        sodium_memzero(text.data(), size_t(text.size()) * sizeof(QChar));
    text.clear();
}

} // namespace admin
