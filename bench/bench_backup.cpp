// The backup of a data directory (bench_makedata's 1,000,000 operators on the files, or
// bench_makeserver's on the server): wall time, from the call to the named folder, and the
// peak resident memory of a process that does nothing else. Each run is a child process
// of its own, writing into a fresh folder beside the data directory.
//   bench_backup DIR [RUNS]     prints: backup_ms <median>, backup_peak_mib <largest>
#include "Backup.h"
#include "Exceptions.h"
#include "Measure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

// The process's peak resident memory, in KiB.
long PeakKib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

// One backup in this process: prints "<ms> <peak KiB>".
int OneRun(const QString &directory, const QString &destination) {
    try {
        const double ms = OnceMs([&] { BackUpTables(directory, destination); });
        std::printf("%.3f %ld\n", ms, PeakKib());
    } catch (const Exception &e) {
        std::fprintf(stderr, "bench_backup: %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--one")
        return OneRun(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: bench_backup DIR [RUNS]\n");
        return 2;
    }
    const QString directory = QString::fromLocal8Bit(argv[1]);
    const int runs = argc == 3 ? QByteArray(argv[2]).toInt() : 5;
    QVector<double> times;
    long peak = 0;
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir destination(
            QDir(directory).absoluteFilePath(QStringLiteral("../备份-XXXXXX")));
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--one"), directory, destination.path()});
        child.waitForFinished(-1);
        const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
        if (child.exitCode() != 0 || parts.size() != 2)
            return 1;
        times << parts[0].toDouble();
        peak = std::max(peak, parts[1].toLong());
    }
    std::sort(times.begin(), times.end());
    Report("backup_ms", times[times.size() / 2], "ms");
    Report("backup_peak_mib", peak / 1024.0, "MiB");
    return 0;
}
