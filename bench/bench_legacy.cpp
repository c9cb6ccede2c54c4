// Reading the earlier system's tables: our reader against Debian's pxlib on the same
// 1,000,000-row personnel table, the import without hashing (wall time, peak memory),
// and the import's hashing against one hash × N ÷ cores. Prints a section of
// docs/benchmarks.md.
//   bench_legacy CACHE_DIR RENSHI_ADMIN
// The 1,000,000-row table is written once and kept in CACHE_DIR; the small tables are
// written with pxlib.

#include "LegacyTable.h"
#include "Password.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
extern "C" {
#include <paradox.h>
}

namespace {

QByteArray Gbk(const QString &text) {
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

void Quiet(pxdoc_t *, int, const char *, void *) {}

// Writes one table of alpha fields with pxlib, row by row; `cell(row, column)` gives the
// GBK bytes.
bool WriteAlphaTable(const QString &path, const QVector<QPair<QString, int>> &columns, int rows,
                     const std::function<QByteArray(int, int)> &cell) {
    pxdoc_t *doc = PX_new2(Quiet, nullptr, nullptr, nullptr);
    auto *fields = static_cast<pxfield_t *>(calloc(size_t(columns.size()), sizeof(pxfield_t)));
    int size = 0;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        fields[i].px_fname = strdup(Gbk(columns[i].first).constData());
        // Width 0: a logical field (one byte, given raw by `cell`).
        fields[i].px_ftype = columns[i].second ? pxfAlpha : pxfLogical;
        fields[i].px_flen = qMax(1, columns[i].second);
        size += qMax(1, columns[i].second);
    }
    if (PX_create_file(doc, fields, int(columns.size()), QFile::encodeName(path).constData(),
                       pxfFileTypNonIndexDB) < 0)
        return false;
    PX_set_value(doc, "codepage", 936);
    QByteArray record(size, '\0');
    for (int r = 0; r < rows; ++r) {
        record.fill('\0');
        int at = 0;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const QByteArray bytes = cell(r, int(c));
            const int width = qMax(1, columns[c].second);
            memcpy(record.data() + at, bytes.constData(),
                   size_t(qMin<qsizetype>(bytes.size(), width)));
            at += width;
        }
        PX_put_record(doc, record.data());
    }
    PX_close(doc);
    PX_delete(doc);
    return true;
}

void Put16(QByteArray &bytes, int at, unsigned value) {
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char((value >> 8) & 0xFF);
}

// The same kind of table written block by block with the layout the tests document
// (tests/legacy/support/HandMade.h): pxlib needs minutes for a million rows, this
// seconds. Both readers then read this one file.
bool WriteAlphaTableFast(const QString &path, const QVector<QPair<QString, int>> &columns, int rows,
                         const std::function<QByteArray(int, int)> &cell) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    int size = 0;
    for (const auto &column : columns)
        size += column.second;
    const int blockSize = 2048, perBlock = (blockSize - 6) / size;
    const int blocks = (rows + perBlock - 1) / perBlock;
    QByteArray header(2048, '\0');
    Put16(header, 0x00, unsigned(size));
    Put16(header, 0x02, 2048);
    header[0x04] = 2;
    header[0x05] = 2;
    Put16(header, 0x06, unsigned(rows) & 0xFFFF);
    Put16(header, 0x08, unsigned(rows) >> 16);
    Put16(header, 0x0A, unsigned(blocks));
    Put16(header, 0x0C, unsigned(blocks));
    Put16(header, 0x0E, blocks ? 1 : 0);
    Put16(header, 0x10, unsigned(blocks));
    Put16(header, 0x21, unsigned(columns.size()));
    Put16(header, 0x25, 0xFF00);
    Put16(header, 0x27, 0xFF00);
    header[0x39] = 12;
    Put16(header, 0x6A, 936);
    int at = 0x78;
    for (const auto &column : columns) {
        header[at++] = 0x01;
        header[at++] = char(column.second);
    }
    at += 4 + 4 * int(columns.size()) + 261;
    for (const auto &column : columns) {
        const QByteArray name = Gbk(column.first);
        header.replace(at, name.size(), name);
        at += int(name.size()) + 1;
    }
    file.write(header);
    QByteArray block(blockSize, '\0');
    for (int b = 0; b < blocks; ++b) {
        block.fill('\0');
        const int first = b * perBlock, count = qMin(perBlock, rows - first);
        Put16(block, 0, b + 1 < blocks ? unsigned(b + 2) : 0);
        Put16(block, 2, unsigned(b));
        Put16(block, 4, unsigned((count - 1) * size));
        for (int r = 0; r < count; ++r) {
            int offset = 6 + r * size;
            for (qsizetype c = 0; c < columns.size(); ++c) {
                const QByteArray bytes = cell(first + r, int(c));
                memcpy(block.data() + offset, bytes.constData(),
                       size_t(qMin<qsizetype>(bytes.size(), columns[c].second)));
                offset += columns[c].second;
            }
        }
        file.write(block);
    }
    return file.error() == QFile::NoError;
}

bool WriteSite(const QString &dir, int people, int withPassword) {
    QDir().mkpath(dir);
    const QString names[] = {QStringLiteral("张三"), QStringLiteral("李四"),
                             QStringLiteral("王五")};
    const auto writePeople = people > 1000 ? WriteAlphaTableFast : WriteAlphaTable;
    return writePeople(
               QDir(dir).filePath("人员.db"),
               {{"编号", 10}, {"口令", 20}, {"姓名", 20}, {"密级编号", 10}, {"密级名称", 20}},
               people,
               [&](int r, int c) -> QByteArray {
                   switch (c) {
                   case 0:
                       return "P" + QByteArray::number(r);
                   case 1:
                       return r < withPassword ? "pw" + QByteArray::number(r) : QByteArray();
                   case 2:
                       return Gbk(names[r % 3]);
                   case 3:
                       return "L" + QByteArray::number(r % 10);
                   default:
                       return Gbk(QStringLiteral("职员"));
                   }
               }) &&
           WriteAlphaTable(QDir(dir).filePath("身份.db"), {{"编号", 10}, {"名称", 20}}, 10,
                           [](int r, int c) {
                               return c == 0 ? "L" + QByteArray::number(r)
                                             : Gbk(QStringLiteral("职员"));
                           }) &&
           WriteAlphaTable(QDir(dir).filePath("权限.db"),
                           {{"权限编号", 10},
                            {"人事档案", 0},
                            {"报表打印", 0},
                            {"工资管理", 0},
                            {"系统维护", 0},
                            {"信息查询", 0},
                            {"人员管理", 0}},
                           10, [](int r, int c) {
                               return c == 0 ? "L" + QByteArray::number(r) : QByteArray("\x81");
                           });
}

// The load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them: the figures
// below are wall times, so a loaded machine shows in them.
QByteArray LoadAverages() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "?";
    const QList<QByteArray> parts = file.readAll().split(' ');
    return parts.size() >= 3 ? parts[0] + ' ' + parts[1] + ' ' + parts[2] : "?";
}

double Seconds(const QElapsedTimer &timer) {
    return double(timer.nsecsElapsed()) / 1e9;
}

double ReadWithPxlib(const QString &path, qint64 &rows) {
    QElapsedTimer timer;
    timer.start();
    pxdoc_t *doc = PX_new2(Quiet, nullptr, nullptr, nullptr);
    PX_open_file(doc, QFile::encodeName(path).constData());
    const int count = PX_get_num_records(doc);
    QByteArray record(PX_get_recordsize(doc), '\0');
    rows = 0;
    for (int i = 0; i < count; ++i) {
        if (PX_get_record(doc, i, record.data()))
            ++rows;
    }
    PX_close(doc);
    PX_delete(doc);
    return Seconds(timer);
}

double ReadWithOurs(const QString &path, qint64 &rows) {
    QElapsedTimer timer;
    timer.start();
    legacy::LegacyTable table(path);
    QVector<QVariant> values;
    rows = 0;
    while (table.Next(values))
        ++rows;
    return Seconds(timer);
}

struct ImportRun {
    bool ok = false;
    double seconds = 0;    // wall time
    double cpuSeconds = 0; // user + system time of the child, all its threads
    double peakMiB = 0;    // the child's peak resident memory
};

// Runs the import in a child process (its summary goes to /dev/null, not into the report).
ImportRun Import(const QString &admin, const QString &old) {
    QTemporaryDir target;
    const QByteArray a = QFile::encodeName(admin), o = QFile::encodeName(old),
                     t = QFile::encodeName(target.path());
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execl(a.constData(), a.constData(), "import-legacy", o.constData(), "--dir", t.constData(),
              static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    ImportRun run;
    run.seconds = Seconds(timer);
    const auto seconds = [](const timeval &time) {
        return double(time.tv_sec) + time.tv_usec / 1e6;
    };
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.peakMiB = double(usage.ru_maxrss) / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// The cores this process may run on: a run pinned to some of them (taskset) has fewer
// than the machine.
unsigned UsableCores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return unsigned(qMax(1, CPU_COUNT(&set)));
    return qMax(1u, std::thread::hardware_concurrency());
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    PX_boot();
    const QDir cache(QString::fromLocal8Bit(argv[1]));
    const QString admin = QString::fromLocal8Bit(argv[2]);
    const QString big = cache.filePath("legacy-1m");
    if (!QFileInfo::exists(QDir(big).filePath("权限.db"))) {
        std::fprintf(stderr, "bench_legacy: writing the 1,000,000-row table (once)\n");
        QDir(big).removeRecursively();
        if (!WriteSite(big, 1000000, 0))
            return 1;
    }
    const QByteArray loadBefore = LoadAverages();
    const QString people = QDir(big).filePath("人员.db");
    qint64 pxRows = 0, ourRows = 0;
    const double px = ReadWithPxlib(people, pxRows);
    const double ours = ReadWithOurs(people, ourRows);

    const ImportRun bulk = Import(admin, big);

    const unsigned cores = UsableCores();
    const int passwords = 8 * int(cores);
    QTemporaryDir hashing;
    WriteSite(hashing.path(), passwords, passwords);
    QElapsedTimer one;
    one.start();
    for (int i = 0; i < 3; ++i)
        HashPassword(QStringLiteral("pw"));
    const double hash = Seconds(one) / 3;
    const ImportRun hashed = Import(admin, hashing.path());
    const double bound = 1.2 * passwords * hash / cores;

    const QByteArray loadAfter = LoadAverages();

    std::printf("\n## Reading the earlier system's tables\n\n");
    std::printf("Written by `bench/bench_legacy` (run by `scripts/bench`); %u cores. The "
                "1,000,000-row personnel table (five alpha fields, GBK text) is written once, "
                "block by block, and kept in `bench/results/`; both readers read that file. "
                "Load average (1, 5, 15 min) before the run: %s; after: %s.\n\n",
                cores, loadBefore.constData(), loadAfter.constData());
    std::printf("| what | measured | target | |\n|---|---|---|---|\n");
    std::printf(
        "| reading 1,000,000 rows, every field decoded | %.2f s (%lld rows); pxlib, "
        "record by record, raw bytes only: %.2f s (%lld rows) | no slower than pxlib | %s |\n",
        ours, ourRows, px, pxRows, ours <= px ? "met" : "NOT met");
    std::printf(
        "| `import-legacy` of that table, no passwords | %.2f s (CPU %.2f s)%s | < 5 s | %s |\n",
        bulk.seconds, bulk.cpuSeconds, bulk.ok ? "" : " (failed)",
        bulk.ok && bulk.seconds < 5 ? "met" : "NOT met");
    std::printf(
        "| peak memory of that import (the child's ru_maxrss) | %.1f MiB | < 100 MB | %s |\n",
        bulk.peakMiB, bulk.peakMiB * 1024 * 1024 < 100e6 ? "met" : "NOT met");
    std::printf("| `import-legacy` hashing %d passwords | %.2f s (CPU %.2f s: %.1f cores busy)%s; "
                "one hash %.3f s, bound 1.2 × %d × %.3f s ÷ %u = %.2f s | ≤ bound | %s |\n",
                passwords, hashed.seconds, hashed.cpuSeconds,
                hashed.seconds > 0 ? hashed.cpuSeconds / hashed.seconds : 0.0,
                hashed.ok ? "" : " (failed)", hash, passwords, hash, cores, bound,
                hashed.ok && hashed.seconds <= bound ? "met" : "NOT met");
    return 0;
}
