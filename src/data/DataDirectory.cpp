#include "DataDirectory.h"

#include <QCoreApplication>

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
} // namespace

QString DataDirectory() {
    if (!TestingDirectory().isEmpty())
        return WithTrailingSeparator(TestingDirectory());
    return WithTrailingSeparator(QCoreApplication::applicationDirPath());
}

void SetDataDirectoryForTesting(const QString &directory) {
    TestingDirectory() = directory;
}
