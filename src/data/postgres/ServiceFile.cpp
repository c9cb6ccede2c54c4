#include "ServiceFile.h"

#include "Exceptions.h"
#include "ServerMessages.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ServiceFile {

namespace {
// A line "password=…" anywhere: libpq would use it, so the file holds a secret.
bool HoldsPassword(const QByteArray &contents) {
    static const QRegularExpression line(QStringLiteral("^\\s*password\\s*="),
                                         QRegularExpression::MultilineOption |
                                             QRegularExpression::CaseInsensitiveOption);
    return line.match(QString::fromUtf8(contents)).hasMatch();
}
// The keywords of the section [renshi], each with its first value, as libpq takes them:
// lines trimmed, "#" lines and blank ones skipped. The password is left where it is.
// False when the file holds no such section.
bool ReadSection(const QByteArray &contents, QHash<QString, QString> &values) {
    const QString header = QLatin1Char('[') + QLatin1String(kService) + QLatin1Char(']');
    bool found = false;
    bool inSection = false;
    for (const QByteArray &raw : contents.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inSection = line == header;
            found = found || inSection;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inSection || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed().toLower();
        if (key != QLatin1String("password") && !values.contains(key))
            values.insert(key, line.mid(equals + 1).trimmed());
    }
    return found;
}

// A keyword the file leaves out: the environment's variable, else `fallback`.
QString OrEnvironment(const QString &value, const char *variable, const QString &fallback) {
    if (!value.isEmpty())
        return value;
    const QString fromEnvironment = qEnvironmentVariable(variable);
    return fromEnvironment.isEmpty() ? fallback : fromEnvironment;
}

QString SystemUserName() {
    const passwd *entry = getpwuid(geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}
} // namespace

ServerName Named(const QString &path) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw EDatabaseError(ServerMessage::ServiceFileUnreadable(path));
    QHash<QString, QString> values;
    if (!ReadSection(file.read(1 << 20), values))
        throw EDatabaseError(ServerMessage::NoService(path));
    const QString host =
        values.value(QStringLiteral("host"), values.value(QStringLiteral("hostaddr")));
    const QString user =
        OrEnvironment(values.value(QStringLiteral("user")), "PGUSER", SystemUserName());
    // An empty host is the local machine, as ServerName shows it.
    return ServerName{
        OrEnvironment(host, "PGHOST", QString()),
        OrEnvironment(values.value(QStringLiteral("port")), "PGPORT", QStringLiteral("5432")),
        OrEnvironment(values.value(QStringLiteral("dbname")), "PGDATABASE", user)};
}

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
