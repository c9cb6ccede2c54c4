#pragma once

#include <QString>
#include <QStringDecoder>
#include <optional>

namespace legacy {

// Text of the earlier system: code page 936 bytes, converted with the GB18030 codec (a
// superset of it). One decoder is kept and reused; plain ASCII skips the codec.
class GbkText {
public:
    GbkText();
    // The text of `size` bytes, or nothing when they are not valid GBK.
    std::optional<QString> Decode(const char *bytes, qsizetype size);

private:
    QStringDecoder decoder_;
};

} // namespace legacy
