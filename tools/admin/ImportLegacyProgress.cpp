#include "ImportLegacyProgress.h"

#include <cstdio>
#include <unistd.h>

namespace admin {

Progress::Progress() : terminal_(isatty(STDERR_FILENO) == 1) {
    clock_.start();
}

void Progress::StartTable(const QString &file, qint64 rows) {
    file_ = file;
    total_ = rows;
    rows_ = 0;
    clock_.restart();
    Show(true);
}

void Progress::RowRead(qint64 rows) {
    rows_ = rows;
    Show(false);
}

void Progress::Hashed(qint64 count) {
    hashedBefore_ += count;
    Show(true);
}

void Progress::Show(bool force) {
    if (!terminal_)
        return;
    const qint64 now = clock_.elapsed();
    if (!force && now - lastShown_ < 200)
        return;
    lastShown_ = now;
    QString left;
    if (rows_ > 0 && total_ > rows_) {
        const qint64 seconds = (total_ - rows_) * now / rows_ / 1000;
        left = QStringLiteral("，约剩 %1 秒").arg(seconds);
    }
    const QString line = QStringLiteral("\r%1：已读 %2/%3 行，已散列 %4 个口令%5\x1b[K")
                             .arg(file_)
                             .arg(rows_)
                             .arg(total_)
                             .arg(hashedBefore_)
                             .arg(left);
    std::fputs(line.toUtf8().constData(), stderr);
    std::fflush(stderr);
    shown_ = true;
}

void Progress::Done() {
    if (terminal_ && shown_)
        std::fputs("\n", stderr);
    shown_ = false;
}

} // namespace admin
