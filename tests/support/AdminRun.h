#pragma once

// renshi-admin run as a child of a test, the way an administrator runs it.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

struct AdminRun {
    int exitCode = -1; // -1: the tool did not end normally
    QString out;       // standard output as UTF-8 (with standard error when merged)
    QString err;
    QByteArray bytes; // standard output as written
};

// How the tool runs: everything but the arguments.
struct AdminRunOptions {
    QByteArray input; // its standard input, closed after it
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // As the unprivileged user "nobody" when the tests run as root, so that file modes
    // apply to it; it runs a copy that user can reach.
    bool asNobody = false;
    bool mergeChannels = false; // standard error into `out`, in the order written
    // Runs in the child just before the tool starts (limits, signal dispositions).
    std::function<void()> inChild;
    // A command put in front of the tool (to run it as another user), which then runs a
    // copy that user can reach.
    QStringList asUser;
};

// The tool built beside the test.
QString AdminPath();

AdminRun RunAdmin(const QStringList &args, const AdminRunOptions &options);
AdminRun RunAdmin(const QStringList &args,
                  const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
                  const std::function<void()> &inChild = {}, const QStringList &asUser = {});
// The tool with `input` on its standard input; `asNobody` as above.
AdminRun Admin(const QStringList &args, const QByteArray &input = {}, bool asNobody = false);
