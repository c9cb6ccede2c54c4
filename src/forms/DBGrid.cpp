#include "DBGrid.h"

#include "Application.h"
#include "GridDelegate.h"
#include "GridLook.h"
#include "Table.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace {
// Marks the grid as moving its own view, so that the view's current-cell change is not
// taken for the operator's.
class SyncScope {
public:
    explicit SyncScope(int &depth) : depth_(depth) { ++depth_; }
    ~SyncScope() { --depth_; }
    SyncScope(const SyncScope &) = delete;
    SyncScope &operator=(const SyncScope &) = delete;

private:
    int &depth_;
};

bool Editing(const TTable *table) {
    return table &&
           (table->State() == TDataSetState::dsEdit || table->State() == TDataSetState::dsInsert);
}
} // namespace

TDBGrid::TDBGrid(QWidget *parent) : QTableView(parent) {
    model_ = new TTableModel(this);
    setModel(model_);
    delegate_ = new TGridDelegate(this);
    setItemDelegate(delegate_);

    ApplyGridLook(this);
    // Typing opens the editor with the key passed on; every other way is opened here.
    setEditTriggers(QAbstractItemView::AnyKeyPressed);

    connect(qApp, &QApplication::focusChanged, this, &TDBGrid::OnFocusChanged);
}

TDBGrid::~TDBGrid() {
    TDataLink::SetDataSource(nullptr);
}

void TDBGrid::SetDataSource(TDataSource *source) {
    TDataLink::SetDataSource(source);
    model_->SetTable(DataSet());
    ApplyColumnWidths();
    SyncCurrent();
}

void TDBGrid::SetColumns(const QVector<TColumn> &columns) {
    model_->SetColumns(columns);
    ApplyColumnWidths();
    SyncCurrent();
}

QLineEdit *TDBGrid::Editor() const {
    if (state() != QAbstractItemView::EditingState)
        return nullptr;
    return qobject_cast<QLineEdit *>(indexWidget(currentIndex()));
}

bool TDBGrid::CellReadOnly(const QModelIndex &index) const {
    TTable *table = Table();
    return !table || !table->CanModify() || model_->ColumnReadOnly(index.column());
}

void TDBGrid::EditorEdited(QLineEdit *editor) {
    if (Editing(Table()))
        return;
    bool editing = false;
    GuardedControlCall([&] { editing = DataSource()->Edit(); });
    // A row that cannot be edited keeps the field's value in the editor.
    if (!editing) {
        editor->setText(currentIndex().data(Qt::EditRole).toString());
        editor->setModified(false);
    }
}

bool TDBGrid::WriteCell(const QModelIndex &index, const QString &text) {
    return GuardedControlCall([&] {
        TTable *table = Table();
        const int field = model_->FieldIndex(index.column());
        if (!table || !table->Active() || CellReadOnly(index) || index.row() != table->RecNo())
            return;
        if (!DataSource()->Edit())
            return;
        table->Fields(field).SetAsString(text);
    });
}

void TDBGrid::CancelRow() {
    GuardedControlCall([this] {
        if (Editing(Table()))
            Table()->Cancel();
    });
}

// --- following the table ---------------------------------------------------------------

void TDBGrid::ActiveChanged() {
    SyncScope scope(syncing_);
    model_->Reload();
    ApplyColumnWidths();
    SyncCurrent();
}

void TDBGrid::EditingChanged() {
    DataSetChanged(); // the row indicator and the current row's values follow the state
}

void TDBGrid::DataSetChanged() {
    SyncScope scope(syncing_);
    model_->Sync();
    SyncCurrent();
}

void TDBGrid::RecordChanged(int column) {
    model_->CurrentValueChanged(column);
}

void TDBGrid::UpdateData() {
    // The table is about to store or settle the row: what the editor holds goes in first.
    QLineEdit *editor = Editor();
    if (!editor || !editor->isModified())
        return;
    const QModelIndex index = currentIndex();
    editor->setModified(false);
    TTable *table = Table();
    if (table && Editing(table) && !CellReadOnly(index) && index.row() == table->RecNo())
        table->Fields(model_->FieldIndex(index.column())).SetAsString(editor->text());
}

void TDBGrid::SyncCurrent() {
    SyncScope scope(syncing_);
    TTable *table = Table();
    const int row = table && table->Active() ? table->RecNo() : -1;
    if (row < 0 || row >= model_->rowCount() || model_->columnCount() == 0) {
        if (currentIndex().isValid())
            selectionModel()->clear();
        return;
    }
    column_ = qBound(0, column_, model_->columnCount() - 1);
    const QModelIndex cell = model_->index(row, column_);
    if (currentIndex() != cell || !selectionModel()->isSelected(cell))
        selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect);
    scrollTo(cell);
}

// --- moving ------------------------------------------------------------------------------

void TDBGrid::GoToCell(int row, int column) {
    TTable *table = Table();
    if (!table || !table->Active() || model_->rowCount() == 0)
        return;
    row = qBound(0, row, model_->rowCount() - 1);
    column = qBound(0, column, qMax(0, model_->columnCount() - 1));
    const int current = table->RecNo();
    if (row != current || column != column_) {
        if (!CommitEditor()) {
            SyncCurrent();
            return;
        }
    }
    column_ = column;
    // Settles first: a changed row is stored, an unchanged one (a blank new row, too)
    // dropped; a new row above the target no longer stands before it afterwards.
    if (row != current)
        table->MoveTo(row);
    SyncCurrent();
}

int TDBGrid::PageRows() const {
    const int rowHeight = qMax(1, verticalHeader()->defaultSectionSize());
    return qMax(1, viewport()->height() / rowHeight - 1);
}

bool TDBGrid::CommitEditor() {
    QLineEdit *editor = Editor();
    if (!editor)
        return true;
    bool written = true;
    if (editor->isModified()) {
        editor->setModified(false);
        written = WriteCell(currentIndex(), editor->text());
    }
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return written;
}

void TDBGrid::OpenEditor(QEvent *event) {
    TTable *table = Table();
    const QModelIndex cell = currentIndex();
    if (!table || !table->Active() || !cell.isValid() || Editor())
        return;
    if (event)
        edit(cell, QAbstractItemView::AnyKeyPressed, event);
    else
        edit(cell, QAbstractItemView::AllEditTriggers, nullptr);
}

void TDBGrid::InsertRow() {
    TTable *table = Table();
    if (!table || !table->Active() || !table->CanModify())
        return;
    if (!CommitEditor())
        return;
    table->Insert();
}

void TDBGrid::DownOnLastRow() {
    TTable *table = Table();
    if (!table || !table->Active())
        return;
    if (!CommitEditor())
        return;
    // A blank new row at the end stays where it is rather than making another.
    if (table->State() == TDataSetState::dsInsert) {
        table->UpdateRecord();
        if (!table->Modified())
            return;
    }
    if (table->CanModify())
        table->Append();
}

void TDBGrid::DeleteRow() {
    TTable *table = Table();
    if (!table || !table->Active() || !table->CanModify() || model_->rowCount() == 0)
        return;
    if (QLineEdit *editor = Editor())
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    const QString caption = QStringLiteral("确认");
    const QString question = QStringLiteral("删除当前记录吗?");
    // A grid outside any application asks all the same.
    const bool confirmed = Application ? Application->Confirm(caption, question)
                                       : TMessageBoxes().Confirm(caption, question);
    if (!confirmed)
        return;
    // A new row is only dropped: nothing stored goes.
    if (OnDeleteRow && table->State() != TDataSetState::dsInsert)
        OnDeleteRow();
    else
        table->Delete();
}

void TDBGrid::DropBlankNewRow() {
    TTable *table = Table();
    if (!table || !table->Active() || table->State() != TDataSetState::dsInsert)
        return;
    if (!CommitEditor())
        return;
    table->UpdateRecord();
    if (!table->Modified())
        table->Cancel();
}

void TDBGrid::OnFocusChanged(QWidget *old, QWidget *now) {
    if (!old || !now)
        return;
    const bool wasInside = old == this || isAncestorOf(old);
    const bool isInside = now == this || isAncestorOf(now);
    // Only a move to another control of this window; a message box or another window
    // taking the focus is no exit from the grid.
    if (!wasInside || isInside || now->window() != window())
        return;
    GuardedControlCall([this] { DropBlankNewRow(); });
}

// --- mouse and keys ----------------------------------------------------------------------

void TDBGrid::mousePressEvent(QMouseEvent *event) {
    pressOnCell_ = false;
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    const QModelIndex cell = indexAt(event->position().toPoint());
    if (!cell.isValid())
        return;
    if (cell == currentIndex()) {
        // A press on the current cell opens it for editing; its release raises nothing.
        GuardedControlCall([this] { OpenEditor(nullptr); });
        return;
    }
    pressOnCell_ = GuardedControlCall([&] { GoToCell(cell.row(), cell.column()); });
}

void TDBGrid::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return;
    const bool pressed = pressOnCell_;
    pressOnCell_ = false;
    const QPoint at = event->position().toPoint();
    if (QLineEdit *editor = Editor(); editor && editor->geometry().contains(at))
        return;
    if (!pressed || !indexAt(at).isValid() || !OnCellClick)
        return;
    GuardedControlCall([this] { OnCellClick(this, column_); });
}

void TDBGrid::mouseDoubleClickEvent(QMouseEvent *event) {
    // The second press of a double click is a press on the cell made current by the first.
    mousePressEvent(event);
}

void TDBGrid::mouseMoveEvent(QMouseEvent *event) {
    // No drag selection: the current row follows presses and keys only.
    event->accept();
}

void TDBGrid::keyPressEvent(QKeyEvent *event) {
    TTable *table = Table();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool ctrl = modifiers & Qt::ControlModifier;
    const int row = table && table->Active() ? table->RecNo() : -1;
    const int lastRow = model_->rowCount() - 1;
    const int lastColumn = model_->columnCount() - 1;
    std::function<void()> action;
    switch (event->key()) {
    case Qt::Key_Escape:
        action = [this] { CancelRow(); };
        break;
    case Qt::Key_Insert:
        if (!(modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)))
            action = [this] { InsertRow(); };
        break;
    case Qt::Key_Delete:
        if (ctrl)
            action = [this] { DeleteRow(); };
        break;
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        action = [this] { OpenEditor(nullptr); };
        break;
    case Qt::Key_Down:
        if (row >= lastRow)
            action = [this] { DownOnLastRow(); };
        else
            action = [this, row] { GoToRow(row + 1); };
        break;
    case Qt::Key_Up:
        action = [this, row] { GoToRow(row - 1); };
        break;
    case Qt::Key_PageDown:
        action = [this, row] { GoToRow(row + PageRows()); };
        break;
    case Qt::Key_PageUp:
        action = [this, row] { GoToRow(row - PageRows()); };
        break;
    case Qt::Key_Home:
        action = [this, ctrl, row] { ctrl ? GoToRow(0) : GoToCell(row, 0); };
        break;
    case Qt::Key_End:
        action = [this, ctrl, row, lastRow, lastColumn] {
            ctrl ? GoToRow(lastRow) : GoToCell(row, lastColumn);
        };
        break;
    case Qt::Key_Left:
        action = [this, row] { GoToCell(row, column_ - 1); };
        break;
    case Qt::Key_Right:
        action = [this, row] { GoToCell(row, column_ + 1); };
        break;
    default: {
        const QString text = event->text();
        if (!text.isEmpty() && text.at(0).isPrint() &&
            !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
            action = [this, event] { OpenEditor(event); };
        }
        break;
    }
    }
    if (!action) {
        event->ignore();
        return;
    }
    event->accept();
    GuardedControlCall(action);
    // Whatever failed, the view shows the table's current row.
    SyncCurrent();
}

void TDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    QTableView::currentChanged(current, previous);
    if (syncing_ || !current.isValid())
        return;
    // The view moved by a way of its own (the editor's Tab, say): the table follows.
    GuardedControlCall([&] { GoToCell(current.row(), current.column()); });
    SyncCurrent();
}

// --- columns -----------------------------------------------------------------------------

int TDBGrid::DefaultWidth(int column) const {
    const QFontMetrics metrics = fontMetrics();
    const int titleWidth = metrics.horizontalAdvance(model_->Columns()[column].Title);
    TTable *table = Table();
    const int field = model_->FieldIndex(column);
    int characters = 10;
    if (table && table->Active() && field >= 0) {
        if (table->ColumnType(field) == TFieldType::ftBoolean)
            characters = 5; // "False"
        else if (table->ColumnSize(field) > 0)
            characters = table->ColumnSize(field);
    }
    return qMax(characters * metrics.horizontalAdvance(QLatin1Char('0')), titleWidth) + 4;
}

void TDBGrid::ApplyColumnWidths() {
    const QVector<TColumn> &columns = model_->Columns();
    for (int i = 0; i < columns.size(); ++i)
        setColumnWidth(i, columns[i].Width > 0 ? columns[i].Width : DefaultWidth(i));
}
