#pragma once

#ifndef RENSHI_DATA_INTERNALS
#error "src/data/sql/ is private to renshi_data: include the headers at src/data's root"
#endif

#include "RowStore.h"
#include "sql/RowLayout.h"

#include <QHash>
#include <QVector>

// A store whose positions come from a RowLayout built on first use, and whose rows at
// positions come from a small cache of blocks of rows. The store says how to build the
// layout and how to read one block; which block a position lies in, what is kept and what
// the store's own writes leave valid is the same for every store.
class CachedRowStore : public RowStore {
public:
    int Count() final;
    qint64 RowidAt(int position) final;
    int PositionOf(qint64 rowid, bool *exact = nullptr) final;
    const Values *RowAt(int position) final;
    void Forget() final;

protected:
    // Sets `layout`, which is not known, from the stored rows.
    virtual void BuildLayout(RowLayout &layout) = 0;
    // Reads the stored rows at positions first..last into `rows` (one slot each, every
    // slot an empty row of the right width).
    virtual void ReadBlock(int first, int last, QVector<Values> &rows) = 0;

    // The built layout, for ReadBlock.
    const RowLayout &Layout() const { return layout_; }

    // For ReadBlock: the position among next..last of a row read with `rowid`, in the
    // order of the read, or -1 when the layout has no such row (someone else added it
    // since the layout was built). Rows the layout has but the read does not (someone else
    // deleted them) are passed over and their slots stay empty.
    int PlaceRead(qint64 rowid, int &next, int last) const;

    // The store's own writes, once done.
    void RowAdded(qint64 rowid);
    void RowChanged();
    void RowRemoved(qint64 rowid);

private:
    void EnsureLayout();

    RowLayout layout_;
    QHash<int, QVector<Values>> blocks_;
};
