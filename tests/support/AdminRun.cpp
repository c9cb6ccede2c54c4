#include "AdminRun.h"
#include "CopyForOthers.h"

#include <QCoreApplication>
#include <QProcess>
#include <unistd.h>

QString AdminPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/renshi-admin");
}

AdminRun RunAdmin(const QStringList &args, const AdminRunOptions &options) {
    QProcess process;
    process.setProcessEnvironment(options.env);
    if (options.mergeChannels)
        process.setProcessChannelMode(QProcess::MergedChannels);
    const bool switchUser = options.asNobody && geteuid() == 0;
    const std::function<void()> inChild = options.inChild;
    if (switchUser || inChild) {
        process.setChildProcessModifier([switchUser, inChild] {
            if (switchUser && (setgid(65534) != 0 || setuid(65534) != 0))
                _exit(126);
            if (inChild)
                inChild();
        });
    }
    if (!options.asUser.isEmpty())
        process.start(options.asUser.first(),
                      options.asUser.mid(1) + QStringList{CopyForOthers(AdminPath())} + args);
    else
        process.start(switchUser ? CopyForOthers(AdminPath()) : AdminPath(), args);
    if (!process.waitForStarted())
        return {};
    process.write(options.input);
    process.closeWriteChannel();
    process.waitForFinished(300000);
    AdminRun run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.bytes = process.readAllStandardOutput();
    run.out = QString::fromUtf8(run.bytes);
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

AdminRun RunAdmin(const QStringList &args, const QProcessEnvironment &env,
                  const std::function<void()> &inChild, const QStringList &asUser) {
    AdminRunOptions options;
    options.env = env;
    options.inChild = inChild;
    options.asUser = asUser;
    return RunAdmin(args, options);
}

AdminRun Admin(const QStringList &args, const QByteArray &input, bool asNobody) {
    AdminRunOptions options;
    options.input = input;
    options.asNobody = asNobody;
    return RunAdmin(args, options);
}
