#pragma once
// A file that nobody may change, root included, for the test's lifetime: chmod does not
// stop root, chattr +i does. IsSet() is false where the file system cannot do it.

#include <QProcess>
#include <QString>

class ImmutableFile {
public:
    explicit ImmutableFile(QString path) : path_(std::move(path)) {
        set_ = Chattr(QStringLiteral("+i"));
    }
    ~ImmutableFile() {
        if (set_)
            Chattr(QStringLiteral("-i"));
    }
    ImmutableFile(const ImmutableFile &) = delete;
    ImmutableFile &operator=(const ImmutableFile &) = delete;

    bool IsSet() const { return set_; }

private:
    bool Chattr(const QString &flag) const {
        QProcess process;
        process.start(QStringLiteral("chattr"), {flag, path_});
        return process.waitForFinished() && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    QString path_;
    bool set_ = false;
};
