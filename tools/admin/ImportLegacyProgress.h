#pragma once

#include <QElapsedTimer>
#include <QString>

namespace admin {

// The import's progress line on a terminal (standard error): rows read, passwords
// hashed, an estimate of the time left. Silent when standard error is not a terminal.
class Progress {
public:
    Progress();
    void StartTable(const QString &file, qint64 rows);
    void RowRead(qint64 rows);
    // A batch of `count` passwords has been hashed.
    void Hashed(qint64 count);
    void Done();

private:
    void Show(bool force);

    bool terminal_ = false;
    QString file_;
    qint64 total_ = 0;
    qint64 rows_ = 0;
    qint64 hashedBefore_ = 0;
    QElapsedTimer clock_;
    qint64 lastShown_ = -1000;
    bool shown_ = false;
};

} // namespace admin
