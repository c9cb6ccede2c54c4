// backup writes one moment of a data directory's tables into a new folder; restore checks
// such a folder whole, then puts its tables in place of the directory's.

#include "Backup.h"
#include "Commands.h"
#include "Errors.h"
#include "Journal.h"

#include <QDir>
#include <QElapsedTimer>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace admin {

namespace {

std::atomic<bool> interrupted{false};

extern "C" void OnBackupInterrupt(int) {
    interrupted.store(true);
}

// Ctrl+C and termination stop the work at its next step, which then leaves nothing behind.
class InterruptGuard {
public:
    InterruptGuard() {
        interrupted.store(false);
        oldInt_ = std::signal(SIGINT, OnBackupInterrupt);
        oldTerm_ = std::signal(SIGTERM, OnBackupInterrupt);
    }
    ~InterruptGuard() {
        std::signal(SIGINT, oldInt_);
        std::signal(SIGTERM, oldTerm_);
    }
    InterruptGuard(const InterruptGuard &) = delete;
    InterruptGuard &operator=(const InterruptGuard &) = delete;

private:
    void (*oldInt_)(int);
    void (*oldTerm_)(int);
};

// The work's share done, on a terminal's standard error; silent elsewhere (a scheduled job).
class PercentLine {
public:
    explicit PercentLine(QString what) : what_(std::move(what)), terminal_(isatty(STDERR_FILENO)) {
        clock_.start();
    }
    ~PercentLine() {
        if (shown_)
            std::fputs("\n", stderr);
    }
    PercentLine(const PercentLine &) = delete;
    PercentLine &operator=(const PercentLine &) = delete;

    BackupProgress Callback() {
        return [this](qint64 done, qint64 total) {
            Show(done, total);
            return !interrupted.load();
        };
    }

private:
    void Show(qint64 done, qint64 total) {
        if (!terminal_ || total <= 0)
            return;
        const int percent = int(done * 100 / total);
        if (percent == percent_ || (clock_.elapsed() - lastShown_ < 200 && percent < 100))
            return;
        percent_ = percent;
        lastShown_ = clock_.elapsed();
        std::fputs(QStringLiteral("\r%1：%2%\x1b[K").arg(what_).arg(percent).toUtf8().constData(),
                   stderr);
        std::fflush(stderr);
        shown_ = true;
    }

    QString what_;
    bool terminal_;
    QElapsedTimer clock_;
    qint64 lastShown_ = -1000;
    int percent_ = -1;
    bool shown_ = false;
};

// "人员 3 行、身份 2 行、权限 2 行"
QString RowsText(const BackupManifest &manifest) {
    QStringList parts;
    for (const BackupTable &table : manifest.tables)
        parts << QStringLiteral("%1 %2 行").arg(table.table).arg(table.rows);
    return parts.join(QStringLiteral("、"));
}

QString Shown(const QString &path) {
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

} // namespace

namespace {
// Who the journal names for the tool's events.
void ActAsTool() {
    if (JournalOperator().isEmpty())
        SetJournalOperator(QStringLiteral("renshi-admin"));
}
} // namespace

void RunBackup(const Arguments &args) {
    const QString directory = TargetDirectory(args, false);
    ActAsTool();
    const QString destination = args.positional.first();
    const InterruptGuard guard;
    BackupDone done;
    try {
        PercentLine line(QStringLiteral("备份"));
        done = BackUpTables(directory, destination, line.Callback());
    } catch (const EBackupCancelled &) {
        throw ToolError(
            QStringLiteral("已中断，目录 '%1' 中什么也没有留下").arg(Shown(destination)));
    }
    Say(QStringLiteral("已备份 %1（%2）").arg(RowsText(done.manifest), done.manifest.Source()));
    Say(QStringLiteral("备份已完成：%1").arg(Shown(done.folder)));
    if (!done.journalWarning.isEmpty())
        Warn(QStringLiteral("备份没有记入日志：%1").arg(done.journalWarning));
}

void RunRestore(const Arguments &args) {
    const QString directory = TargetDirectory(args, false);
    ActAsTool();
    const QString folder = args.positional.first();
    const InterruptGuard guard;
    RestoreDone done;
    try {
        PercentLine line(QStringLiteral("恢复"));
        done = RestoreTables(folder, directory, line.Callback());
    } catch (const EBackupCancelled &) {
        throw ToolError(QStringLiteral("已中断，什么也没有改"));
    }
    const BackupManifest &manifest = done.manifest;
    QString rows;
    for (const BackupTable &table : manifest.tables) {
        if (table.table != QStringLiteral("日志") || done.journalPutInPlace)
            rows += (rows.isEmpty() ? QString() : QStringLiteral("、")) +
                    QStringLiteral("%1 %2 行").arg(table.table).arg(table.rows);
    }
    Say(QStringLiteral("已从备份 %1 恢复 %2（%3 %4 的表）")
            .arg(Shown(folder), rows, manifest.Source(),
                 manifest.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    if (!done.setAside.isEmpty())
        Say(QStringLiteral("原来的表已移到 %1").arg(Shown(done.setAside)));
    if (done.journalKept)
        Say(QStringLiteral("日志表保留原样：恢复不改写日志"));
    if (done.journalPutInPlace)
        Say(QStringLiteral("数据目录原来没有日志表，已放入备份里的日志表"));
    if (done.journalLeftOut)
        Say(QStringLiteral("服务器上没有日志表，备份里的日志没有恢复；renshi-admin upgrade "
                           "可以加上日志表"));
}

} // namespace admin
