#pragma once

#ifndef RENSHI_DATA_INTERNALS
#error "src/data/sql/ is private to renshi_data: include the headers at src/data's root"
#endif

#include <QtGlobal>
#include <functional>
#include <vector>

// Maps positions (0, 1, …) of the stored rows, in rowid order, to their rowids. While
// the rowids run without gaps it needs no memory: position = rowid - first. After a
// deletion in the middle it keeps the rowids themselves.
class RowLayout {
public:
    bool Known() const { return known_; }
    void Forget();
    void SetDense(qint64 firstRowid, qint64 count);
    void SetRowids(std::vector<qint64> rowids);
    // From what a store reads in one statement: the row count (-1 when not known) and the
    // first and last rowid (`first` < 0 without rows). A count that is missing or
    // disagrees with the ends leads to every rowid, from `allRowids`, which is right
    // whatever the count says.
    void SetFromBounds(qint64 count, qint64 first, qint64 last,
                       const std::function<std::vector<qint64>()> &allRowids);

    int Count() const;
    qint64 RowidAt(int position) const;
    // The position of `rowid`, or of the first row after it when it is not there (which
    // may be Count()). `exact` tells which.
    int PositionOf(qint64 rowid, bool *exact = nullptr) const;

    // Keeps a known layout up to date with this object's own writes.
    void Added(qint64 rowid);
    void Removed(qint64 rowid);

private:
    void MakeExplicit();
    bool known_ = false;
    bool dense_ = true;
    qint64 first_ = 1;
    qint64 count_ = 0;
    std::vector<qint64> rowids_;
};
