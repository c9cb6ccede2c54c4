#pragma once

#include "Field.h"
#include "Journal.h"

#include <QFlags>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// One row's change as a table object stores it, for the journal's record of it.
struct TableChange {
    enum class Kind { Inserted, Updated, Deleted };
    Kind kind = Kind::Updated;
    QStringList columns; // every column's name, in table order
    // Each column's value as text: "" for no value, "True" or "False" for a flag. `before`
    // is empty for a new row, `after` for a deleted one.
    QStringList before;
    QStringList after;
};
// The record of a change, or none for a change that goes unrecorded.
using JournalRule = std::function<std::optional<JournalEntry>(const TableChange &)>;

enum TLocateOption { loCaseInsensitive = 0x1 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)

// A window's own component bound to one table file in a directory. It holds an open
// state, the columns, a current row and a row state. A pending edit lives in memory and
// touches the file only at Post. Other table objects on the same file see what this one
// stored when they next Open, Refresh or Locate.
//
// Errors are raised as EDatabaseError (and EListError for a bad column position); those
// about the object's own state or a column name begin with Name() and ": ".
class TTable : public QObject {
    Q_OBJECT
public:
    explicit TTable(const QString &name, QObject *parent = nullptr);
    ~TTable() override;

    const QString &Name() const { return name_; }

    QString DatabaseName() const;
    void SetDatabaseName(const QString &directory); // the same value changes nothing
    QString TableName() const;
    void SetTableName(const QString &name); // while closed; "权限" names "权限.db"
    // Asks for a read-only open; the object is also read-only when the file cannot be written.
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const;  // asked for, or found at Open
    bool CanModify() const; // open and writable

    bool Active() const;
    TDataSetState State() const;

    void Open();  // on an open object nothing happens
    void Close(); // drops a pending edit or new row

    bool Locate(const QString &column, const QString &value, TLocateOptions options);

    TField &FieldByName(const QString &name); // names compared ignoring letter case
    TField *FindField(const QString &name);   // nullptr when there is none
    TField &Fields(int index);                // EListError past the last column
    int FieldCount() const;

    void Edit();   // on a table without rows, starts a new row as Insert does
    void Insert(); // a new row at the current place
    void Append(); // a new row after the last
    void Post();
    void Cancel();
    void Refresh();
    void Delete(); // deletes the current row; while inserting, drops the new row
    // Writes the values that bound controls still hold (RecordUpdating), then reports
    // whether the row being edited or inserted has changes.
    void UpdateRecord();
    bool Modified() const;

    // One write transaction around lookups and posts, so that a check (no such row yet)
    // and the write that relies on it cannot be split by another program's write. Taken
    // with BEGIN IMMEDIATE: other writers wait meanwhile, so keep it short. Rollback drops
    // a pending edit and re-reads the current row.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // The journal (Journal.h). The rule gives the record that Post and Delete store with
    // each change, in the same transaction (one of their own, or the one under way): the
    // change and its record are stored together or not at all, and a change whose record
    // cannot be written stays pending, the error naming the journal. Kept across Close and
    // Open; an empty rule records nothing. Nothing is recorded where the data directory
    // has no journal, or where the server's functions record the change themselves.
    void SetJournalRule(JournalRule rule);
    // Stores `entry` in the journal: inside the transaction under way (undone with it), or
    // in one of its own.
    void Record(const JournalEntry &entry);

    // Reads every page of the file and throws the damaged-file message when it is not
    // sound. Costs a full read; for a tool that shows every row, not for a window.
    void CheckFile();

    // Rows in table order, for the data-bound grid. Positions count from 0; a new row not
    // yet stored is counted at its place.
    int RecordCount() const;
    int RecNo() const; // the current row's position, -1 with none
    bool IsEmpty() const { return RecordCount() == 0; }
    void MoveTo(int position); // settles first; clamps to the rows there are
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const; // after Next on the last row
    bool Bof() const;
    // A row's value as the grid shows it, without moving the current row.
    QString DisplayText(int position, int column) const;
    QVariant ValueAt(int position, int column) const; // null, bool or text
    // RecordCount, RecNo and ValueAt answer the grid while it paints, so they cannot
    // throw: a read that fails there shows nothing and is kept here (the first since
    // Open or Refresh) and sent as ReadFailed once control is back in the event loop.
    QString ReadError() const;

    // Used by TField.
    const QString &ColumnName(int index) const;
    TFieldType ColumnType(int index) const;
    int ColumnSize(int index) const;
    QVariant CurrentValue(int index) const;
    void SetCurrentValue(int index, const QVariant &value);

signals:
    void StateChanged();           // opened, closed, browse/edit/insert
    void DataChanged();            // rows re-read, added or deleted; the current row moved
    void FieldChanged(int column); // a value of the current row changed
    void RecordUpdating();         // bound controls: write what you hold, now
    void ReadFailed(const QString &message); // see ReadError

private:
    // A pending edit with changes is stored as by Post; one without changes is dropped.
    void Settle();
    void StorePending();
    void StartNewRow(bool atEnd);
    void NoteReadError(const QString &message) const;
    void RereadAfterRollback();

    QString name_;
    struct Impl;
    std::unique_ptr<Impl> d_;
};
