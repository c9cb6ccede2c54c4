#include "PersonPhoto.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

namespace {
const QByteArray JpegStart("\xFF\xD8\xFF", 3);
const QByteArray JpegEnd("\xFF\xD9", 2);
const QByteArray PngStart("\x89PNG\r\n\x1A\n", 8);
const QByteArray PngEnd("IEND", 4);

// The decoders show a cut-off file as far as it goes, filling the rest in grey; a photo
// that lost its end is refused rather than stored so. A JPEG ends with its end-of-image
// marker (some writers pad after it), a PNG with its IEND chunk and that chunk's CRC.
bool EndIsWhole(const QByteArray &content, const QByteArray &format) {
    if (format == "png")
        return content.size() >= 12 && content.mid(content.size() - 8, 4) == PngEnd;
    const qsizetype end = content.lastIndexOf(JpegEnd);
    if (end < JpegStart.size())
        return false;
    for (qsizetype i = end + JpegEnd.size(); i < content.size(); ++i)
        if (content[i] != '\0' && content[i] != '\xFF')
            return false;
    return true;
}

QByteArray FormatOf(const QByteArray &content) {
    if (content.startsWith(JpegStart))
        return "jpeg";
    if (content.startsWith(PngStart))
        return "png";
    return {};
}

PreparedPhoto Refused(const QString &why) {
    PreparedPhoto refused;
    refused.refusal = why;
    return refused;
}
} // namespace

PreparedPhoto PreparePhotoBytes(const QByteArray &content) {
    if (content.size() > photo::MaxFileBytes)
        return Refused(photo::TooLarge);
    const QByteArray format = FormatOf(content);
    if (format.isEmpty())
        return Refused(photo::NotAnImage);
    if (!EndIsWhole(content, format))
        return Refused(photo::Damaged);

    QBuffer source;
    source.setData(content);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source, format);
    reader.setAutoTransform(true); // upright by the EXIF orientation
    const QImageIOHandler::Transformations turn = reader.transformation();
    QImage image = reader.read();
    if (image.isNull())
        return Refused(photo::Damaged);

    const bool tooBig = image.width() > photo::MaxWidth || image.height() > photo::MaxHeight;
    PreparedPhoto taken;
    if (!tooBig && turn == QImageIOHandler::TransformationNone) {
        taken.bytes = content; // already as the record keeps it: not decoded and encoded again
        taken.image = image;
        return taken;
    }
    if (tooBig)
        image = image.scaled(photo::MaxWidth, photo::MaxHeight, Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
    QBuffer encoded(&taken.bytes);
    encoded.open(QIODevice::WriteOnly);
    QImageWriter writer(&encoded, format);
    if (format == "jpeg")
        writer.setQuality(90);
    if (!writer.write(image))
        return Refused(photo::Damaged);
    taken.image = image;
    return taken;
}

PreparedPhoto PreparePhoto(const QString &path) {
    QFile file(path);
    // Checked before reading, so that a huge file is not read in whole to be refused.
    if (QFileInfo(path).size() > photo::MaxFileBytes)
        return Refused(photo::TooLarge);
    if (!file.open(QIODevice::ReadOnly))
        return Refused(photo::Unreadable.arg(file.errorString()));
    return PreparePhotoBytes(file.read(photo::MaxFileBytes + 1));
}

QImage StoredPhotoImage(const QByteArray &stored) {
    if (stored.isEmpty())
        return {};
    QBuffer source;
    source.setData(stored);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    reader.setAutoTransform(true);
    return reader.read();
}
