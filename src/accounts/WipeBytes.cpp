#include "WipeBytes.h"

#include <sodium.h>

void WipeBytes(QByteArray &bytes) {
    if (!bytes.isEmpty()) {
        bytes.detach();
        sodium_memzero(bytes.data(), size_t(bytes.size()));
    }
    bytes.clear();
}
