#pragma once

#include "Journal.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>
#include <memory>

// The columns of the journal as 数据浏览 shows them (and 导出 writes them): 时间 in local
// time to the second ("2026-12-17 23:32:36"; a text that is no such time as it stands),
// the other six as kept.
const QStringList &JournalTitles();
QStringList JournalCells(const JournalRow &row);

// The same for many rows: the local text of the last UTC minute converted is kept, since
// rows come in order of time and asking the system for the local time costs more than
// the rest of a row.
class TJournalCells {
public:
    QStringList operator()(const JournalRow &row);

private:
    QString ShownTime(const QString &stored);

    QString minute_;      // "2026-12-17T15:32" as stored
    QString localMinute_; // "2026-12-17 23:32"
};

// The rows a journal reader gives, newest first, as a read-only model for a grid. It reads
// them in blocks as the view asks for cells and keeps the last few blocks, so that a
// journal of any length opens at once and its last rows (Ctrl+End) are one block away.
// A block near the end is read from the oldest rows on, so that neither end costs the
// reader a long skip.
class TJournalModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kBlockRows = 128;
    static constexpr int kKeptBlocks = 8;

    explicit TJournalModel(QObject *parent = nullptr);
    ~TJournalModel() override;

    // The rows of `reader` from now on (none without one); asks it for its count at once,
    // which throws as the reader does, leaving the model empty.
    void SetReader(std::unique_ptr<JournalReader> reader);
    bool HasReader() const { return reader_ != nullptr; }

    // The row the view's current cell is on, for the row indicator; -1 for none.
    void SetCurrentRow(int row);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // A block could not be read: its cells show empty, and this is sent once control is
    // back in the event loop (the view may be painting), for the first failure since
    // SetReader.
    void ReadFailed(const QString &message);

private:
    struct Block {
        int first = 0; // the row of its first entry
        QVector<QStringList> cells;
        quint64 used = 0; // when last asked for, to drop the one unused longest
    };
    // The cells of `row`, reading its block when it is not kept; nullptr when the read
    // failed or the row is beyond what the reader gave.
    const QStringList *CellsAt(int row) const;
    QVector<QStringList> ReadBlock(int first) const;
    void NoteFailure(const QString &message) const;

    std::unique_ptr<JournalReader> reader_;
    int rows_ = 0;
    int current_ = -1;
    mutable QVector<Block> blocks_;
    mutable quint64 uses_ = 0;
    mutable bool failed_ = false;
    mutable TJournalCells cells_;
};
