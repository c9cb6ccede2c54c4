/*
 * Keeps the rowid of every position, either as a first rowid and a count while the rowids run
 * without gaps, or as a sorted vector of rowids. A store sets it from what it reads, then Added
 * and Removed follow the store's own writes, staying dense where the change is at an end of the
 * run and turning explicit otherwise.
 */
#include "sql/RowLayout.h"

#include <algorithm>

namespace {
// How far `to` lies after `from` (to >= from), exact over the whole range of rowids.
quint64 Distance(qint64 from, qint64 to) {
    return static_cast<quint64>(to) - static_cast<quint64>(from);
}
} // namespace

void RowLayout::Forget() {
    known_ = false;
    dense_ = true;
    count_ = 0;
    rowids_.clear();
    // shrink_to_fit gives back the memory of a large explicit layout, not just its size.
    rowids_.shrink_to_fit();
}

void RowLayout::SetDense(qint64 firstRowid, qint64 count) {
    Forget();
    known_ = true;
    first_ = firstRowid;
    count_ = count;
}

void RowLayout::SetFromBounds(qint64 count, qint64 first, qint64 last,
                              const std::function<std::vector<qint64>()> &allRowids) {
    if (first < 0) {
        SetDense(1, 0);
        return;
    }
    // E.g. count 10 with first 5 and last 14 is dense; count 9 with the same ends means a gap, so
    // every rowid is read. A count of -1 or 0 never takes the dense path.
    if (count > 0 && last - first + 1 == count) {
        SetDense(first, count);
        return;
    }
    SetRowids(allRowids());
}

void RowLayout::SetRowids(std::vector<qint64> rowids) {
    Forget();
    known_ = true;
    dense_ = false;
    rowids_ = std::move(rowids);
}

int RowLayout::Count() const {
    return static_cast<int>(dense_ ? count_ : static_cast<qint64>(rowids_.size()));
}

qint64 RowLayout::RowidAt(int position) const {
    return dense_ ? first_ + position : rowids_[static_cast<size_t>(position)];
}

int RowLayout::PositionOf(qint64 rowid, bool *exact) const {
    int position = 0;
    if (dense_) {
        // Rowids span the whole 64-bit range: the distance is taken unsigned, never past
        // the rows (rowid - first_ itself may not fit).
        position =
            rowid <= first_
                ? 0
                : static_cast<int>(std::min<quint64>(Distance(first_, rowid), quint64(count_)));
    } else {
        const auto it = std::lower_bound(rowids_.begin(), rowids_.end(), rowid);
        position = static_cast<int>(it - rowids_.begin());
    }
    if (exact != nullptr)
        *exact = position < Count() && RowidAt(position) == rowid;
    return position;
}

void RowLayout::MakeExplicit() {
    if (!dense_)
        return;
    std::vector<qint64> rowids(static_cast<size_t>(count_));
    for (qint64 i = 0; i < count_; ++i)
        rowids[static_cast<size_t>(i)] = first_ + i;
    rowids_ = std::move(rowids);
    dense_ = false;
}

void RowLayout::Added(qint64 rowid) {
    if (!known_)
        return;
    if (dense_ && count_ == 0) {
        first_ = rowid;
        count_ = 1;
        return;
    }
    // A rowid right after the last one only grows a dense run; e.g. first 5, count 10 takes rowid
    // 15 as count 11.
    if (dense_ && rowid > first_ && Distance(first_, rowid) == quint64(count_)) {
        ++count_;
        return;
    }
    MakeExplicit();
    const auto it = std::lower_bound(rowids_.begin(), rowids_.end(), rowid);
    // A rowid already present is not inserted twice, so the vector stays sorted and without
    // duplicates.
    if (it == rowids_.end() || *it != rowid)
        rowids_.insert(it, rowid);
}

void RowLayout::Removed(qint64 rowid) {
    if (!known_)
        return;
    bool exact = false;
    const int position = PositionOf(rowid, &exact);
    if (!exact)
        return;
    // Removing either end of a dense run keeps it dense; e.g. first 5, count 10: removing 5 gives
    // first 6, count 9, and removing 14 gives count 9.
    if (dense_ && (position == 0 || position == count_ - 1)) {
        --count_;
        // Not past the last rowid there can be, when the only row goes.
        if (position == 0 && count_ > 0)
            ++first_;
        return;
    }
    MakeExplicit();
    rowids_.erase(rowids_.begin() + position);
}
