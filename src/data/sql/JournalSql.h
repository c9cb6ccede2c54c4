#pragma once

#ifndef RENSHI_DATA_INTERNALS
#error "src/data/sql/ is private to renshi_data: include the headers at src/data's root"
#endif

#include "Journal.h"
#include "SqlText.h"
#include "sql/SqlDialect.h"

#include <QByteArray>
#include <QVector>
#include <map>
#include <optional>

// The journal's statements, the same for every store but for its SqlDialect: the record's
// insert and the reading by filter and position.

// The journal's columns as the table objects know them, in JournalTable()'s order.
const QVector<ColumnInfo> &JournalColumns();

// The row of `entry` as it is written: the time (UTC, milliseconds), this workstation's
// host name, the system user and JournalOperator() for an entry without an operator, each
// cut to its column; the details to kJournalDetailsLimit characters.
RowStore::Values JournalValues(const JournalEntry &entry);

// The insert of `entry` into `table` (quoted, with its schema where it has one).
BoundStatement JournalInsert(const QByteArray &table, const JournalEntry &entry, char mark);

// The message of a record that could not be written (EJournalError's): what the store
// said, after the journal.
QString JournalWriteFailed(const QString &reason);

// The rows of one journal that a filter lets through, as they stood when first counted:
// rows recorded later are not among them, so that positions stay put while a window
// shows them. Positions are found from the row numbers: where the rows let through hold
// every number between the first and the last (the whole journal, as a rule) a position
// is one subtraction away; otherwise a block is read on from the nearest row already
// read, from either end, through the index that serves the filter, and the first block
// far from all of them has the row number of every 256th position found in one pass.
class SqlJournalReader : public JournalReader {
public:
    int Count() final;
    QVector<JournalRow> Rows(int position, int count, bool oldestFirst) final;

protected:
    struct Source {
        SqlDialect dialect;
        QByteArray table; // quoted, as statements name it
        // An expression giving the journal's row count kept beside it; empty when none is.
        QByteArray keptCount;
    };
    explicit SqlJournalReader(JournalFilter filter) : filter_(std::move(filter)) {}
    // Where the rows are: set by the store once it has found the journal.
    void Use(Source source) { source_ = std::move(source); }

    struct NumberedRow {
        qint64 number = 0;
        JournalRow row;
    };
    using Integers = QVector<std::optional<qint64>>;
    // Every row `statement` gives, each column an integer or none (no value).
    virtual QVector<Integers> IntegerRows(const BoundStatement &statement) = 0;
    // Every row `statement` gives: the row number, then the journal's seven columns.
    virtual QVector<NumberedRow> NumberedRows(const BoundStatement &statement) = 0;

private:
    // The conditions of the filter, `parameters` taking their values; "" for none.
    QByteArray Conditions(QVector<QVariant> &parameters) const;
    void Settle();
    // The row number of every 256th position, among the anchors.
    void PlaceEveryFewRows();
    // Rows at newest-first positions first..first+count-1, newest first.
    QVector<NumberedRow> Block(int first, int count);

    Source source_;
    JournalFilter filter_;
    bool settled_ = false;
    int count_ = 0;
    qint64 low_ = 0;                // the row numbers of the oldest and the newest row let through
    qint64 high_ = 0;               // (high_ bounds every read)
    std::map<int, qint64> anchors_; // newest-first positions read, and their row numbers
    bool everyFewPlaced_ = false;
};
