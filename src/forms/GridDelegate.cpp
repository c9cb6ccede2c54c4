#include "GridDelegate.h"

#include "DBGrid.h"

#include <QKeyEvent>
#include <QLineEdit>

TGridDelegate::TGridDelegate(TDBGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}

QWidget *TGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                     const QModelIndex &index) const {
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setReadOnly(grid_->CellReadOnly(index));
    connect(editor, &QLineEdit::textEdited, grid_,
            [grid = grid_, editor] { grid->EditorEdited(editor); });
    return editor;
}

void TGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
    auto *line = qobject_cast<QLineEdit *>(editor);
    // The row's values are repainted on every change of the table; what the operator has
    // typed and not yet written stays.
    if (!line || line->isModified())
        return;
    line->setText(index.data(Qt::EditRole).toString());
}

void TGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *,
                                 const QModelIndex &index) const {
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line || !line->isModified())
        return;
    line->setModified(false);
    grid_->WriteCell(index, line->text());
}

bool TGridDelegate::eventFilter(QObject *object, QEvent *event) {
    auto *line = qobject_cast<QLineEdit *>(object);
    if (!line || event->type() != QEvent::KeyPress)
        return QStyledItemDelegate::eventFilter(object, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Written at once, not on a later pass of the event loop.
        emit commitData(line);
        emit closeEditor(line, QAbstractItemDelegate::NoHint);
        return true;
    }
    if (key == Qt::Key_Escape) {
        const bool editorChanged = line->isModified();
        line->setModified(false);
        emit closeEditor(line, QAbstractItemDelegate::RevertModelCache);
        // With nothing typed to drop, Esc goes on to the row's changes.
        if (!editorChanged)
            grid_->CancelRow();
        return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
