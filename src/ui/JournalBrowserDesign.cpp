// 数据浏览's design: the filter's boxes above the grid, the count and the buttons below it,
// in the permission window's colours and fonts; the grid has the other grids' look and
// grows with the window.
#include "JournalBrowser.h"

#include "Application.h"
#include "GridLook.h"
#include "JournalModel.h"
#include "Look.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {
template <typename W> W *Named(W *widget, const char *name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel *MakeLabel(QWidget *parent, const char *name, const QString &caption, QWidget *buddy) {
    auto *label = Named(new QLabel(caption, parent), name);
    label->setBuddy(buddy);
    return label;
}

QPushButton *MakeButton(QWidget *parent, const char *name, const QString &caption) {
    auto *button = Named(new QPushButton(caption, parent), name);
    button->setFixedSize(89, 30);
    button->setAutoDefault(false);
    return button;
}

QDateEdit *MakeDateEdit(QWidget *parent, const char *name) {
    auto *edit = Named(new QDateEdit(parent), name);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
    edit->setMinimumWidth(112); // the whole date beside the drop-down button
    return edit;
}

// The design widths of 时间, 工作站, 系统用户, 操作员, 事件, 对象; 内容 takes the rest.
constexpr int kColumnWidths[] = {132, 100, 76, 92, 76, 104};
} // namespace

void TJournalForm::CreateDesign() {
    setWindowTitle(QStringLiteral("数据浏览"));
    SetDesignBounds(110, 80, 920, 540);
    SetColor(QColor(255, 255, 225)); // clInfoBk, as the permission window
    setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
    QWidget *client = Client();

    Label1 = Named(new QLabel(QStringLiteral("数据浏览"), client), "Label1");
    Label1->setFont(DesignFont(QStringLiteral("隶书"), 35));
    Label1->setAlignment(Qt::AlignCenter);

    OperatorEdit = Named(new QLineEdit(client), "OperatorEdit");
    OperatorEdit->setMaxLength(64); // the journal's 操作员 column
    OperatorEdit->setFixedWidth(96);
    OperatorLabel = MakeLabel(client, "OperatorLabel", QStringLiteral("操作员"), OperatorEdit);
    EventCombo = Named(new QComboBox(client), "EventCombo");
    EventCombo->addItem(AllEvents);
    EventCombo->addItems(Events());
    EventLabel = MakeLabel(client, "EventLabel", QStringLiteral("事件"), EventCombo);
    SinceEdit = MakeDateEdit(client, "SinceEdit");
    SinceLabel = MakeLabel(client, "SinceLabel", QStringLiteral("从"), SinceEdit);
    SinceOpen = Named(new QCheckBox(QStringLiteral("不限"), client), "SinceOpen");
    UntilEdit = MakeDateEdit(client, "UntilEdit");
    UntilLabel = MakeLabel(client, "UntilLabel", QStringLiteral("到"), UntilEdit);
    UntilOpen = Named(new QCheckBox(QStringLiteral("不限"), client), "UntilOpen");
    QueryButton = MakeButton(client, "QueryButton", QStringLiteral("查询"));
    // A day box says nothing while its "不限" is ticked.
    connect(SinceOpen, &QCheckBox::toggled, SinceEdit, &QWidget::setDisabled);
    connect(UntilOpen, &QCheckBox::toggled, UntilEdit, &QWidget::setDisabled);

    Model = new TJournalModel(this);
    Model->setObjectName(QStringLiteral("Model"));
    Grid = Named(new QTableView(client), "Grid");
    Grid->setModel(Model);
    ApplyGridLook(Grid);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setAccessibleName(QStringLiteral("日志"));
    for (int column = 0; column < int(std::size(kColumnWidths)); ++column)
        Grid->setColumnWidth(column, kColumnWidths[column]);
    Grid->horizontalHeader()->setStretchLastSection(true);
    connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, Model,
            [this](const QModelIndex &current) {
                Model->SetCurrentRow(current.isValid() ? current.row() : -1);
            });
    connect(Model, &TJournalModel::ReadFailed, this,
            [](const QString &message) { Application->ShowErrorText(message); });

    CountLabel = Named(new QLabel(client), "CountLabel");
    ExportButton = MakeButton(client, "ExportButton", QStringLiteral("导出"));
    CloseButton = MakeButton(client, "CloseButton", QStringLiteral("关闭"));

    auto *filterRow = new QHBoxLayout;
    filterRow->setSpacing(6);
    const QList<QList<QWidget *>> groups = {{OperatorLabel, OperatorEdit},
                                            {EventLabel, EventCombo},
                                            {SinceLabel, SinceEdit, SinceOpen},
                                            {UntilLabel, UntilEdit, UntilOpen}};
    for (const QList<QWidget *> &group : groups) {
        if (&group != &groups.front())
            filterRow->addSpacing(12);
        for (QWidget *control : group)
            filterRow->addWidget(control);
    }
    filterRow->addStretch(1);
    filterRow->addWidget(QueryButton);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(CountLabel, 1);
    buttonRow->addWidget(ExportButton);
    buttonRow->addSpacing(8);
    buttonRow->addWidget(CloseButton);

    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(11, 8, 11, 11);
    layout->setSpacing(8);
    layout->addWidget(Label1);
    layout->addLayout(filterRow);
    layout->addWidget(Grid, 1);
    layout->addLayout(buttonRow);

    // Tab order: the filter left to right, 查询, the grid, then the buttons.
    QWidget *order[] = {OperatorEdit, EventCombo,  SinceEdit, SinceOpen,    UntilEdit,
                        UntilOpen,    QueryButton, Grid,      ExportButton, CloseButton};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    OnClose = [this](QObject *sender, TCloseAction &action) { FormClose(sender, action); };
    connect(QueryButton, &QPushButton::clicked, this,
            [this] { Application->Guard([this] { QueryButtonClick(QueryButton); }); });
    connect(OperatorEdit, &QLineEdit::returnPressed, this,
            [this] { Application->Guard([this] { QueryButtonClick(OperatorEdit); }); });
    connect(ExportButton, &QPushButton::clicked, this,
            [this] { Application->Guard([this] { ExportButtonClick(ExportButton); }); });
    connect(CloseButton, &QPushButton::clicked, this,
            [this] { Application->Guard([this] { Close(); }); });
}
