#include "TreeSnapshot.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>

QMap<QString, QByteArray> Snapshot(const QString &directory) {
    QMap<QString, QByteArray> entries;
    QDirIterator it(directory,
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(directory).relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            entries.insert(relative + '/', {});
            continue;
        }
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        entries.insert(relative,
                       QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return entries;
}
