#include "WipeText.h"

#include <sodium.h>

void WipeText(QString &text) {
    if (!text.isEmpty()) {
        text.detach();
        sodium_memzero(text.data(), size_t(text.size()) * sizeof(QChar));
    }
    text.clear();
}

void WipeBytes(QByteArray &bytes) {
    if (!bytes.isEmpty()) {
        bytes.detach();
        sodium_memzero(bytes.data(), size_t(bytes.size()));
    }
    bytes.clear();
}
