#include "DataDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// Set for this file by src/data/CMakeLists.txt from the install directories.
#ifndef RENSHI_INSTALLED_BINDIR
#error "RENSHI_INSTALLED_BINDIR must name the install prefix's bin directory"
#endif
#ifndef RENSHI_SYSTEM_DATADIR
#error "RENSHI_SYSTEM_DATADIR must name the system data directory"
#endif
#ifndef RENSHI_DATA_GROUP
#error "RENSHI_DATA_GROUP must name the group that shares the system data directory"
#endif

namespace {
QString &TestingDirectory() {
    static QString directory;
    return directory;
}

QString WithTrailingSeparator(QString directory) {
    if (!directory.endsWith(QLatin1Char('/')))
        directory += QLatin1Char('/');
    return directory;
}

// The directory's real path; for one that does not exist, its cleaned absolute path, so
// that a missing bin directory never matches a program directory that exists.
QString RealPath(const QString &directory) {
    const QFileInfo info(directory);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}
} // namespace

QString InstalledProgramDirectory() {
    return QStringLiteral(RENSHI_INSTALLED_BINDIR);
}

QString SystemDataDirectory() {
    return WithTrailingSeparator(QStringLiteral(RENSHI_SYSTEM_DATADIR));
}

QString DataGroup() {
    return QStringLiteral(RENSHI_DATA_GROUP);
}

bool IsInstalledProgramDirectory(const QString &programDirectory) {
    return RealPath(programDirectory) == RealPath(InstalledProgramDirectory());
}

QString DataDirectoryOfProgramIn(const QString &programDirectory) {
    if (IsInstalledProgramDirectory(programDirectory))
        return SystemDataDirectory();
    return WithTrailingSeparator(programDirectory);
}

bool IsInstalledProgram() {
    return IsInstalledProgramDirectory(QCoreApplication::applicationDirPath());
}

QString DataDirectory() {
    if (!TestingDirectory().isEmpty())
        return WithTrailingSeparator(TestingDirectory());
    return DataDirectoryOfProgramIn(QCoreApplication::applicationDirPath());
}

void SetDataDirectoryForTesting(const QString &directory) {
    TestingDirectory() = directory;
}
