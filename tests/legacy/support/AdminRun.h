#pragma once

// renshi-admin run as a child of the import tests, and what a directory holds, byte for
// byte, to show that a refused or failed import changed nothing.

#include <QByteArray>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

struct AdminRun {
    int exitCode = -1; // -1: the tool did not end normally
    QString out;
    QString err;
};

// The tool built beside the test.
QString AdminPath();

// Runs the tool with `args`. `inChild` runs in the child just before the tool starts
// (limits, signal dispositions); `asUser` is a command put in front of the tool (to run
// it as another user), which then runs a copy that user can reach.
AdminRun RunAdmin(const QStringList &args,
                  const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
                  const std::function<void()> &inChild = {}, const QStringList &asUser = {});

// Every file and folder under `directory` (hidden ones too) with a digest of its bytes.
QMap<QString, QByteArray> Snapshot(const QString &directory);
