#include "AdminRun.h"
#include "CopyForOthers.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

QString AdminPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/renshi-admin");
}

AdminRun RunAdmin(const QStringList &args, const QProcessEnvironment &env,
                  const std::function<void()> &inChild, const QStringList &asUser) {
    QProcess process;
    process.setProcessEnvironment(env);
    if (inChild)
        process.setChildProcessModifier(inChild);
    if (asUser.isEmpty())
        process.start(AdminPath(), args);
    else
        process.start(asUser.first(),
                      asUser.mid(1) + QStringList{CopyForOthers(AdminPath())} + args);
    process.waitForFinished(300000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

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
