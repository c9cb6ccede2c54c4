#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QString>
#include <QVector>
#include <functional>

class TTable;

// One column of a data-bound grid.
struct TColumn {
    QString FieldName;
    QString Title; // the field name when empty
    int Width = 0; // pixels; 0 for the field's default width
    bool ReadOnly = false;
    // A column shown as worked out from its row rather than as one field holds it: the
    // text for the row at `position`, read through the table's positional access
    // (ValueAt), as the grid itself reads. Such a column is read-only, and FieldName may
    // name no field of the table.
    std::function<QString(const TTable &table, int position)> Display = {};
};

// The rows of a table object as a Qt model. It reads through the table's positional
// access (RecordCount, DisplayText) and never loads the rows: a view asks only for the
// cells it paints. The current row shows what a pending edit or a new row holds.
class TTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TTableModel(QObject *parent = nullptr);

    void SetTable(TTable *table);
    TTable *Table() const { return table_; }

    // A fixed list of columns; an empty list shows every column of the table in order.
    void SetColumns(const QVector<TColumn> &columns);
    // The columns shown now, with the field position of each (-1: the table lacks it).
    const QVector<TColumn> &Columns() const { return columns_; }
    int FieldIndex(int column) const;
    bool ColumnReadOnly(int column) const;

    // Follows the table: Reload after it opened or closed (columns and rows anew), Sync
    // after rows were added, deleted or re-read, the current row moved or the state changed.
    void Reload();
    void Sync();
    void CurrentValueChanged(int fieldIndex);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void ResolveColumns();
    void RememberTable();
    QString CellText(int row, int column) const;

    QPointer<TTable> table_;
    QMetaObject::Connection readFailed_;
    QVector<TColumn> fixed_;
    QVector<TColumn> columns_;
    QVector<int> fieldIndex_;
    int rows_ = 0;     // the row count the views know
    int current_ = -1; // the current row at the last sync
    bool inserting_ = false;
};
