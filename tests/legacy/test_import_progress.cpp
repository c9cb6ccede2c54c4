// The import's progress line: on a terminal it shows the rows read, the passwords hashed
// and the time left; without one (a pipe, a log file) nothing of it is written.

#include "AdminRun.h"
#include "OldTables.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct TerminalRun {
    int exitCode = -1;
    QByteArray screen; // all that the tool wrote to its terminal
};

// Runs the tool with a pseudo-terminal as its standard input, output and error.
TerminalRun RunOnTerminal(const QStringList &args) {
    QByteArrayList arguments{QFile::encodeName(AdminPath())};
    for (const QString &arg : args)
        arguments << QFile::encodeName(arg);
    std::vector<char *> argv;
    for (QByteArray &arg : arguments)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int terminal = -1;
    winsize size{24, 200, 0, 0};
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, &size);
    if (pid < 0)
        return {};
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    TerminalRun run;
    char buffer[4096];
    for (;;) {
        pollfd ready{terminal, POLLIN, 0};
        if (poll(&ready, 1, 300000) <= 0)
            break;
        const ssize_t got = read(terminal, buffer, sizeof buffer);
        if (got <= 0)
            break; // EIO: the tool has ended and closed the terminal
        run.screen.append(buffer, got);
    }
    close(terminal);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace

class TestImportProgress : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void showsProgressOnATerminal();
    void writesNoProgressWithoutATerminal();

private:
    QTemporaryDir old_;
};

// More rows than one batch, so that a line is shown part way, with one password.
void TestImportProgress::initTestCase() {
    QVector<OldOperator> operators;
    for (int i = 0; i < 5000; ++i)
        operators.append({QStringLiteral("P%1").arg(i), i == 0 ? QStringLiteral("pw") : QString(),
                          QStringLiteral("张三"), "A1", QStringLiteral("职员")});
    QVERIFY(WriteOldTables(old_.path(), operators));
}

void TestImportProgress::showsProgressOnATerminal() {
    QTemporaryDir data;
    const TerminalRun run = RunOnTerminal({"import-legacy", old_.path(), "--dir", data.path()});
    const QString screen = QString::fromUtf8(run.screen);
    QVERIFY2(run.exitCode == 0, qPrintable(screen));
    // A line part way through the personnel table, redrawn in place.
    static const QRegularExpression partWay(
        QStringLiteral("\r人员\\.db：已读 (\\d+)/5000 行，已散列 1 个口令，约剩 \\d+ 秒\x1b\\[K"));
    const QRegularExpressionMatch match = partWay.match(screen);
    QVERIFY2(match.hasMatch(), qPrintable(screen));
    QVERIFY(match.captured(1).toInt() < 5000);
    QVERIFY2(screen.contains(QStringLiteral("权限.db：已读 ")), qPrintable(screen));
    // The summary starts on a line of its own, after the last progress line.
    QVERIFY2(screen.contains(QStringLiteral("\n已从 ")), qPrintable(screen));
    QVERIFY2(screen.contains(QStringLiteral("人员.db：5000 行，1 个口令已散列")),
             qPrintable(screen));
}

void TestImportProgress::writesNoProgressWithoutATerminal() {
    QTemporaryDir data;
    const AdminRun run = RunAdmin({"import-legacy", old_.path(), "--dir", data.path()});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.err, QString());
    QVERIFY2(!run.out.contains(QLatin1Char('\r')) && !run.out.contains(QStringLiteral("已读")),
             qPrintable(run.out));
    QVERIFY2(run.out.startsWith(QStringLiteral("已从 ")), qPrintable(run.out));
}

QTEST_GUILESS_MAIN(TestImportProgress)
#include "test_import_progress.moc"
