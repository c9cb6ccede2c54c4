/*
 * Answers positions and rows from a layout built on first use and a cache of at most 32 blocks of
 * 64 rows, each block read through the store's ReadBlock. Each query first makes sure of the
 * layout; the store's own writes update the layout and drop every cached block, since an added or
 * removed row shifts the positions after it and a changed row alters its values.
 */
#include "sql/CachedRowStore.h"

#include <algorithm>

namespace {
constexpr int kBlockRows = 64;
constexpr int kMaxBlocks = 32;
} // namespace

void CachedRowStore::EnsureLayout() {
    if (!layout_.Known())
        BuildLayout(layout_);
}

int CachedRowStore::Count() {
    EnsureLayout();
    return layout_.Count();
}

qint64 CachedRowStore::RowidAt(int position) {
    EnsureLayout();
    return layout_.RowidAt(position);
}

int CachedRowStore::PositionOf(qint64 rowid, bool *exact) {
    EnsureLayout();
    return layout_.PositionOf(rowid, exact);
}

const CachedRowStore::Values *CachedRowStore::RowAt(int position) {
    if (position < 0 || position >= Count())
        return nullptr;
    const int block = position / kBlockRows;
    auto it = blocks_.find(block);
    if (it == blocks_.end()) {
        // A full cache is emptied whole, not one block at a time, so at most 32 × 64 rows are ever
        // held.
        if (blocks_.size() >= kMaxBlocks)
            blocks_.clear();
        const int first = block * kBlockRows;
        // In 64 bits: the last block of a table near the largest count ends past it.
        const int last =
            static_cast<int>(std::min<qint64>(layout_.Count(), qint64(first) + kBlockRows) - 1);
        // E.g. position 130 lies in block 2, positions 128..191, or fewer at the table's end; each
        // slot starts as a row of empty values, one per column.
        QVector<Values> rows(last - first + 1, Values(Columns().size()));
        ReadBlock(first, last, rows);
        it = blocks_.insert(block, rows);
    }
    return &(*it)[position - block * kBlockRows];
}

int CachedRowStore::PlaceRead(qint64 rowid, int &next, int last) const {
    while (next <= last && layout_.RowidAt(next) < rowid)
        ++next;
    if (next <= last && layout_.RowidAt(next) == rowid)
        return next++;
    return -1;
}

void CachedRowStore::Forget() {
    layout_.Forget();
    blocks_.clear();
}

void CachedRowStore::RowAdded(qint64 rowid) {
    layout_.Added(rowid);
    blocks_.clear();
}

void CachedRowStore::RowChanged() {
    blocks_.clear();
}

void CachedRowStore::RowRemoved(qint64 rowid) {
    layout_.Removed(rowid);
    blocks_.clear();
}
