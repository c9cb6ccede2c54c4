#pragma once

#include "ColumnTypes.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>
#include <optional>

// What a table object asks of the stored rows of one table: the columns, rows by row
// number and by position, lookups and the writes. A store keeps no pending edit; TTable
// does. One implementation per kind of store: table files (sqlite/) or a database server
// (postgres/). Every failure is an EDatabaseError with the store's own message.
//
// Row numbers give the table order. Positions and cached rows follow the store's own
// writes; writes by others are noticed only when OthersChanged() is asked, which TTable
// does at Open, Refresh and Locate.
struct JournalEntry;

class RowStore {
public:
    using Values = QVector<QVariant>;
    struct Row {
        qint64 rowid = 0;
        Values values;
    };

    virtual ~RowStore() = default;

    virtual void Close() = 0;
    virtual bool ReadOnly() const = 0;
    virtual const QVector<ColumnInfo> &Columns() const = 0;

    virtual std::optional<Row> First() = 0;
    virtual std::optional<Row> After(qint64 rowid) = 0;
    virtual std::optional<Row> Before(qint64 rowid) = 0;
    virtual std::optional<Values> Read(qint64 rowid) = 0;
    // The first row, in table order, whose `column` holds the whole `text`.
    virtual std::optional<Row> Find(int column, const QString &text, bool ignoreCase) = 0;

    // True when someone else has stored something since the last look; the positions and
    // cached rows are then forgotten.
    virtual bool OthersChanged() = 0;
    // OthersChanged, then Find: a store that can answer both in one look at the stored
    // rows overrides it.
    virtual std::optional<Row> FindNotingOthers(int column, const QString &text, bool ignoreCase,
                                                bool &othersChanged) {
        othersChanged = OthersChanged();
        return Find(column, text, ignoreCase);
    }
    virtual void Forget() = 0;

    virtual int Count() = 0;
    virtual qint64 RowidAt(int position) = 0;
    virtual int PositionOf(qint64 rowid, bool *exact = nullptr) = 0;
    // The stored row at `position` as last read; nullptr outside the rows.
    virtual const Values *RowAt(int position) = 0;

    // Each write takes the journal's record of it (Journal.h), or nullptr: the write and
    // its record are stored together or not at all. Where there is no journal, or where
    // the server's functions record the change themselves, the record is left out.
    virtual qint64 Insert(const Values &values, const JournalEntry *record) = 0;
    // Writes the columns where `values` differ from `original`. Throws when the row is gone.
    // Nothing is written or recorded when no column differs.
    virtual void Update(qint64 rowid, const Values &values, const Values &original,
                        const JournalEntry *record) = 0;
    virtual void Delete(qint64 rowid, const JournalEntry *record) = 0;
    // Stores `entry` in the journal: inside the write transaction under way (undone with
    // it), else in one of its own. Throws, naming the journal, when one that exists cannot
    // be written.
    virtual void Record(const JournalEntry &entry) = 0;

    // One write transaction around several lookups and writes: what is read inside it
    // stays true until CommitWrite, since no other writer may change the table meanwhile.
    // Writes inside it are undone alone when they fail.
    virtual void BeginWrite() = 0;
    virtual void CommitWrite() = 0; // on failure everything since BeginWrite is undone
    virtual void RollbackWrite() = 0;
    virtual bool InWrite() const = 0;

    // Reads the whole stored table; throws the damaged-table message when it is unsound.
    virtual void CheckIntegrity() = 0;
};
