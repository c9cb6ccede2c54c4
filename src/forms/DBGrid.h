#pragma once

#include "DataSource.h"
#include "TableModel.h"

#include <QTableView>
#include <functional>

class QLineEdit;
class TGridDelegate;

// The data-bound grid: the rows of its data source's table in table order, with the
// current row kept in step with the table's both ways.
//
// Editing: a press on the current cell, F2, Enter or typing opens the cell editor; the
// first change puts the row into editing (AutoEdit); Enter closes the editor and writes
// the field; the row is stored or dropped (settled) when the current row moves. Insert
// inserts a row, Down on the last row appends one, Ctrl+Delete deletes the current row
// after a confirmation. Esc drops first the editor's change, then the row's changes or
// the new row. A new row left blank is dropped when the row moves or the grid loses the
// focus to another control of its window.
//
// OnCellClick is raised when the left button is released over a data cell after a press
// that made that cell current; not for the title row, the row indicator, column resizing,
// a press that opened the editor on the cell already current, or keyboard moves.
class TDBGrid : public QTableView, private TDataLink {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget *parent = nullptr);
    ~TDBGrid() override;

    TDataSource *DataSource() const { return TDataLink::DataSource(); }
    void SetDataSource(TDataSource *source);

    // A fixed list of columns; empty (the default) shows every column of the table.
    void SetColumns(const QVector<TColumn> &columns);
    const QVector<TColumn> &Columns() const { return model_->Columns(); }
    TTableModel *Model() const { return model_; }

    int SelectedIndex() const { return column_; } // the current column
    QLineEdit *Editor() const;                    // the open cell editor, or nullptr

    std::function<void(QObject *Sender, int column)> OnCellClick;
    // The deletion of the current stored row after Ctrl+Delete's confirmation, where the
    // window deletes by rules of its own; empty: the table's Delete.
    std::function<void()> OnDeleteRow;

    // Used by the cell editor.
    bool CellReadOnly(const QModelIndex &index) const;
    void EditorEdited(QLineEdit *editor);
    bool WriteCell(const QModelIndex &index, const QString &text);
    void CancelRow();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void ActiveChanged() override;
    void EditingChanged() override;
    void DataSetChanged() override;
    void RecordChanged(int column) override;
    void UpdateData() override;

    TTable *Table() const { return DataSet(); }
    void GoToCell(int row, int column);
    void GoToRow(int row) { GoToCell(row, column_); }
    void SyncCurrent();
    void OpenEditor(QEvent *event);
    bool CommitEditor();
    void InsertRow();
    void DownOnLastRow();
    void DeleteRow();
    void DropBlankNewRow();
    void OnFocusChanged(QWidget *old, QWidget *now);
    void ApplyColumnWidths();
    int DefaultWidth(int column) const;
    int PageRows() const;

    TTableModel *model_;
    TGridDelegate *delegate_;
    int column_ = 0;
    int syncing_ = 0;          // the grid itself is moving the view's current cell
    bool pressOnCell_ = false; // the left button went down on a data cell and moved there
};
