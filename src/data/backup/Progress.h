#pragma once

#ifndef RENSHI_DATA_INTERNALS
#error "src/data/backup/ is private to renshi_data: include the headers at src/data's root"
#endif

#include "Backup.h"

#include <functional>

namespace backup {

// A backup's or a restore's progress on one scale (kScale), each phase of the work a share
// of it, told to the caller's BackupProgress.
class Progress {
public:
    static constexpr qint64 kScale = 10000;

    explicit Progress(BackupProgress callback) : callback_(std::move(callback)) {}

    // The phase that follows takes the part [from, from + span) of the scale.
    void StartPhase(qint64 from, qint64 span) {
        from_ = from;
        span_ = span;
    }
    // `done` of the phase's `total`; false when the caller asked to stop.
    bool Report(qint64 done, qint64 total) {
        if (total > 0)
            last_ = from_ + span_ * std::min(done, total) / total;
        return !callback_ || callback_(last_, kScale);
    }
    // For work that cannot tell how far it is: asks the caller again at the last value.
    std::function<bool()> StillWanted() {
        return [this] { return !callback_ || callback_(last_, kScale); };
    }

private:
    BackupProgress callback_;
    qint64 from_ = 0;
    qint64 span_ = kScale;
    qint64 last_ = 0;
};

} // namespace backup
