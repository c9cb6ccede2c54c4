#include "GridLook.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>

void ApplyGridLook(QTableView *grid) {
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setTabKeyNavigation(false);
    grid->setWordWrap(false);
    grid->setCornerButtonEnabled(false);
    grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    const int rowHeight = grid->fontMetrics().height() + 4;
    QHeaderView *rows = grid->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(rowHeight);
    rows->setFixedWidth(11);
    rows->setDefaultAlignment(Qt::AlignCenter);
    rows->setSectionsClickable(false); // the row indicator only shows
    QHeaderView *titles = grid->horizontalHeader();
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setMinimumSectionSize(4);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titles->setHighlightSections(false);
    titles->setSectionsClickable(false);
    titles->setFixedHeight(rowHeight);

    QPalette cells = grid->viewport()->palette();
    cells.setColor(QPalette::Window, QApplication::palette().color(QPalette::Base));
    grid->viewport()->setPalette(cells);
    grid->viewport()->setAutoFillBackground(true);
}
