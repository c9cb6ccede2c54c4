#include "ServiceFile.h"

#include "Exceptions.h"
#include "ServerMessages.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdlib>
#include <sys/stat.h>

namespace ServiceFile {

namespace {
// A line "password=…" anywhere: libpq would use it, so the file holds a secret.
bool HoldsPassword(const QByteArray &contents) {
    static const QRegularExpression line(QStringLiteral("^\\s*password\\s*="),
                                         QRegularExpression::MultilineOption |
                                             QRegularExpression::CaseInsensitiveOption);
    return line.match(QString::fromUtf8(contents)).hasMatch();
}
} // namespace

void Check(const QString &path) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw EDatabaseError(ServerMessage::ServiceFileUnreadable(path));
    const QByteArray contents = file.read(1 << 20);
    struct stat info {};
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        throw EDatabaseError(ServerMessage::ServiceFileUnreadable(path));
    if ((info.st_mode & (S_IRGRP | S_IROTH)) != 0 && HoldsPassword(contents))
        throw EDatabaseError(ServerMessage::PasswordReadableByOthers(path));
}

void Use(const QString &path) {
    const QByteArray absolute = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    const QByteArray directory = QFile::encodeName(QFileInfo(path).absolutePath());
    setenv("PGSERVICEFILE", absolute.constData(), 1);
    // libpq looks for a service it does not find in PGSERVICEFILE in the system-wide
    // file under PGSYSCONFDIR; pointing that at the data directory keeps the rule that
    // the program reads only its data directory.
    setenv("PGSYSCONFDIR", directory.constData(), 1);
}

} // namespace ServiceFile
