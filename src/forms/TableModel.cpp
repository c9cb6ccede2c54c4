#include "TableModel.h"

#include "Application.h"
#include "Table.h"

TTableModel::TTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void TTableModel::SetTable(TTable *table) {
    disconnect(readFailed_);
    table_ = table;
    // The cells of a row that could not be read show empty; the reason is shown too.
    if (table_)
        readFailed_ = connect(table_, &TTable::ReadFailed, this, [](const QString &message) {
            if (Application)
                Application->ShowErrorText(message);
        });
    Reload();
}

void TTableModel::SetColumns(const QVector<TColumn> &columns) {
    fixed_ = columns;
    Reload();
}

int TTableModel::FieldIndex(int column) const {
    return column >= 0 && column < fieldIndex_.size() ? fieldIndex_[column] : -1;
}

bool TTableModel::ColumnReadOnly(int column) const {
    if (column < 0 || column >= columns_.size())
        return true;
    return columns_[column].ReadOnly || columns_[column].Display || FieldIndex(column) < 0;
}

void TTableModel::ResolveColumns() {
    columns_.clear();
    fieldIndex_.clear();
    const bool active = table_ && table_->Active();
    if (fixed_.isEmpty()) {
        if (!active)
            return;
        for (int i = 0; i < table_->FieldCount(); ++i) {
            TColumn column;
            column.FieldName = table_->ColumnName(i);
            columns_.append(column);
            fieldIndex_.append(i);
        }
    } else {
        for (const TColumn &column : fixed_) {
            columns_.append(column);
            TField *field = active ? table_->FindField(column.FieldName) : nullptr;
            fieldIndex_.append(field ? field->Index() : -1);
        }
    }
    for (TColumn &column : columns_) {
        if (column.Title.isEmpty())
            column.Title = column.FieldName;
    }
}

void TTableModel::RememberTable() {
    const bool active = table_ && table_->Active();
    rows_ = active ? table_->RecordCount() : 0;
    current_ = active ? table_->RecNo() : -1;
    inserting_ = active && table_->State() == TDataSetState::dsInsert;
}

void TTableModel::Reload() {
    beginResetModel();
    ResolveColumns();
    RememberTable();
    endResetModel();
}

void TTableModel::Sync() {
    const bool active = table_ && table_->Active();
    if (!active) {
        if (rows_ != 0)
            Reload();
        return;
    }
    const int previous = current_;
    const int count = table_->RecordCount();
    const int current = table_->RecNo();
    const bool inserting = table_->State() == TDataSetState::dsInsert;
    if (count == rows_ + 1 && inserting && !inserting_ && current >= 0) {
        // Insert or Append: the new row stands at the current place.
        beginInsertRows(QModelIndex(), current, current);
        RememberTable();
        endInsertRows();
    } else if (count == rows_ - 1 && current_ >= 0 && current_ < rows_) {
        // Delete, or a new row dropped: it was the current row.
        beginRemoveRows(QModelIndex(), current_, current_);
        RememberTable();
        endRemoveRows();
    } else if (count != rows_) {
        // Rows re-read with other objects' changes.
        beginResetModel();
        RememberTable();
        endResetModel();
        return;
    } else {
        RememberTable();
    }
    // A stored new row moves to the end, a refresh re-reads values: the view repaints
    // what it shows, which is a screenful of cells.
    if (rows_ > 0 && !columns_.isEmpty())
        emit dataChanged(index(0, 0), index(rows_ - 1, columns_.size() - 1), {Qt::DisplayRole});
    // The indicator moved from the row current before to the current one.
    for (int row : {previous, current_}) {
        if (row >= 0 && row < rows_)
            emit headerDataChanged(Qt::Vertical, row, row);
    }
}

void TTableModel::CurrentValueChanged(int fieldIndex) {
    if (!table_ || !table_->Active())
        return;
    const int row = table_->RecNo();
    if (row < 0 || row >= rows_)
        return;
    for (int column = 0; column < fieldIndex_.size(); ++column) {
        // A worked-out column may read any field of the row.
        if (fieldIndex_[column] == fieldIndex || columns_[column].Display) {
            const QModelIndex cell = index(row, column);
            emit dataChanged(cell, cell, {Qt::DisplayRole, Qt::EditRole});
        }
    }
}

int TTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QString TTableModel::CellText(int row, int column) const {
    if (!table_ || !table_->Active() || row < 0 || row >= rows_)
        return {};
    if (column >= 0 && column < columns_.size() && columns_[column].Display)
        return columns_[column].Display(*table_, row);
    const int field = FieldIndex(column);
    if (field < 0)
        return {};
    // The table gives the current row as it stands: a pending edit, or a new row.
    return table_->DisplayText(row, field);
}

QVariant TTableModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return CellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant TTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < columns_.size() ? columns_[section].Title : QString();
    // The row indicator: the current row, and whether it is being edited or is new.
    if (!table_ || !table_->Active() || section != table_->RecNo())
        return QString();
    switch (table_->State()) {
    case TDataSetState::dsEdit:
        return QStringLiteral("I");
    case TDataSetState::dsInsert:
        return QStringLiteral("*");
    default:
        return QStringLiteral("▶");
    }
}

Qt::ItemFlags TTableModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Read-only columns still open the cell editor; the editor then takes no typing.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}
