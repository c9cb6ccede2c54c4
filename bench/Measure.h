#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QVector>
#include <algorithm>
#include <cstdio>
#include <functional>

// Small measuring helpers for the in-process GUI benchmarks, which Google Benchmark's
// loop does not fit: each sample needs a window state that the previous one changed.

inline double MedianMs(int samples, const std::function<void()> &prepare,
                       const std::function<void()> &measured) {
    QVector<double> times;
    for (int i = 0; i < samples; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        measured();
        times.append(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

inline double OnceMs(const std::function<void()> &measured) {
    QElapsedTimer timer;
    timer.start();
    measured();
    return timer.nsecsElapsed() / 1e6;
}

// The process's resident memory now, in KiB.
inline long ResidentKib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

// One result line, read by scripts/bench: "name value unit".
inline void Report(const char *name, double value, const char *unit) {
    std::printf("%s %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}
