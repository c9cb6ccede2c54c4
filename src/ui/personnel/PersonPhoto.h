#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// A person's photo as the record keeps it: a JPEG or PNG file of at most 2 MB, turned
// upright by its EXIF orientation and no larger than 600 × 800, re-encoded only when it
// had to be turned or made smaller.
struct PreparedPhoto {
    QByteArray bytes; // what the record stores; empty when refused
    QImage image;     // what the form shows
    QString refusal;  // why the file was refused; empty when taken
};

namespace photo {
inline constexpr qint64 MaxFileBytes = 2 * 1024 * 1024;
inline constexpr int MaxWidth = 600;
inline constexpr int MaxHeight = 800;

inline const QString TooLarge = QStringLiteral("照片文件不能大于 2 MB!");
inline const QString NotAnImage = QStringLiteral("照片须为 JPEG 或 PNG 文件!");
inline const QString Damaged = QStringLiteral("照片文件已损坏，无法读取!");
inline const QString Unreadable = QStringLiteral("无法读取照片文件：%1");
} // namespace photo

// Reads a photo the operator chose.
PreparedPhoto PreparePhoto(const QString &path);
// The same for bytes already read (a file's whole content).
PreparedPhoto PreparePhotoBytes(const QByteArray &content);
// The image of a stored photo; a null image when it cannot be shown.
QImage StoredPhotoImage(const QByteArray &stored);
