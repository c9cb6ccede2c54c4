#include "GbkText.h"

namespace legacy {

GbkText::GbkText() : decoder_("GB18030", QStringDecoder::Flag::Stateless) {}

std::optional<QString> GbkText::Decode(const char *bytes, qsizetype size) {
    bool ascii = true;
    for (qsizetype i = 0; i < size && ascii; ++i)
        ascii = static_cast<unsigned char>(bytes[i]) < 0x80;
    if (ascii)
        return QString::fromLatin1(bytes, size);
    decoder_.resetState();
    QString text = decoder_.decode(QByteArrayView(bytes, size));
    if (decoder_.hasError())
        return std::nullopt;
    return text;
}

} // namespace legacy
