#pragma once

#include <QStyledItemDelegate>

class QLineEdit;
class TDBGrid;

// The cell editor of the data-bound grid: a line edit that is read-only on read-only
// columns, puts the row into editing at the first change, and takes Esc in two steps
// (the editor's own change first, then the row's).
class TGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TGridDelegate(TDBGrid *grid);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    TDBGrid *grid_;
};
