// 人事档案's design: the search, the department tree and the grid on the left, the record's
// tabs and the buttons on the right, in the permission window's colours and fonts. Every
// box has its label as its buddy and its accessible name.
#include "PersonnelForm.h"

#include "Application.h"
#include "CodeComboBox.h"
#include "GridLook.h"
#include "Look.h"
#include "PersonListModel.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>

namespace {
template <typename W> W *Named(W *widget, const QString &name) {
    widget->setObjectName(name);
    return widget;
}

QPushButton *MakeButton(QWidget *parent, const char *name, const QString &caption) {
    auto *button = Named(new QPushButton(caption, parent), QLatin1String(name));
    button->setFixedSize(89, 30);
    button->setAutoDefault(false);
    return button;
}

// The object names of the record's boxes, by person::Column; empty for the columns the
// program makes.
const char *const kFieldNames[person::ColumnCount] = {
    "FileNo",
    "Name",
    "",
    "",
    "Sex",
    "BirthDate",
    "Ethnicity",
    "NativePlace",
    "BirthPlace",
    "CitizenNumber",
    "Political",
    "PartyDate",
    "WorkStart",
    "JoinDate",
    "Health",
    "Marital",
    "Education",
    "Degree",
    "SchoolAndMajor",
    "TechPost",
    "CurrentPost",
    "PostLevel",
    "Department",
    "PersonCategory",
    "PersonStatus",
    "Phone",
    "Residence",
    "Specialities",
    "RewardsAndPenalties",
    "Appraisals",
    "Remarks",
};

const char *SuffixFor(PersonColumnKind kind) {
    switch (kind) {
    case PersonColumnKind::Code:
        return "Combo";
    case PersonColumnKind::LongText:
        return "Text";
    default:
        return "Edit";
    }
}

QWidget *MakeField(QWidget *parent, const PersonColumn &column, const QString &name) {
    QWidget *field = nullptr;
    switch (column.kind) {
    case PersonColumnKind::Code:
        field = new TCodeComboBox(parent);
        break;
    case PersonColumnKind::LongText: {
        auto *text = new QPlainTextEdit(parent);
        text->setTabChangesFocus(true);
        text->setFixedHeight(44);
        field = text;
        break;
    }
    case PersonColumnKind::Date: {
        auto *edit = new QLineEdit(parent);
        edit->setMaxLength(10);
        edit->setPlaceholderText(QStringLiteral("yyyy.MM.dd"));
        field = edit;
        break;
    }
    case PersonColumnKind::Text: {
        auto *edit = new QLineEdit(parent);
        // Wide enough for any character of the column's width; the store checks the bytes.
        edit->setMaxLength(qMax(column.width, 1));
        field = edit;
        break;
    }
    }
    field->setObjectName(name);
    field->setAccessibleName(column.name);
    return field;
}
} // namespace

QWidget *TPersonnelForm::CreateBasicPage() {
    auto *page = Named(new QWidget, QStringLiteral("BasicPage"));
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(5);
    const QVector<PersonColumn> &columns = PersonColumns();
    Fields.fill(nullptr, person::ColumnCount);
    FieldLabels.fill(nullptr, person::ColumnCount);

    // The photo stands at the top right, beside the first rows of boxes.
    PhotoLabel = Named(new QLabel(QStringLiteral("无照片"), page), QStringLiteral("PhotoLabel"));
    PhotoLabel->setAlignment(Qt::AlignCenter);
    PhotoLabel->setFixedSize(120, 160);
    PhotoLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PhotoLabel->setAccessibleName(QStringLiteral("照片"));
    constexpr int kPhotoRows = 5;
    constexpr int kPairs = 2; // label and box pairs on a line beside the photo
    constexpr int kWidePairs = 3;
    grid->addWidget(PhotoLabel, 0, kPairs * 2, kPhotoRows, 2, Qt::AlignTop | Qt::AlignRight);

    int line = 0;
    int pair = 0;
    QVector<int> longColumns;
    for (int column = 0; column < person::ColumnCount; ++column) {
        if (!*kFieldNames[column])
            continue;
        const PersonColumn &description = columns[column];
        if (description.kind == PersonColumnKind::LongText) {
            longColumns.append(column);
            continue;
        }
        const QString stem = QLatin1String(kFieldNames[column]);
        QWidget *field =
            MakeField(page, description, stem + QLatin1String(SuffixFor(description.kind)));
        auto *label = Named(new QLabel(description.name, page), stem + QStringLiteral("Label"));
        label->setBuddy(field);
        Fields[column] = field;
        FieldLabels[column] = label;
        const int pairs = line < kPhotoRows ? kPairs : kWidePairs;
        grid->addWidget(label, line, pair * 2, Qt::AlignRight);
        grid->addWidget(field, line, pair * 2 + 1);
        if (++pair == pairs) {
            pair = 0;
            ++line;
        }
    }
    if (pair != 0)
        ++line;
    for (int column : longColumns) {
        const PersonColumn &description = columns[column];
        const QString stem = QLatin1String(kFieldNames[column]);
        QWidget *field = MakeField(page, description, stem + QStringLiteral("Text"));
        auto *label = Named(new QLabel(description.name, page), stem + QStringLiteral("Label"));
        label->setBuddy(field);
        Fields[column] = field;
        FieldLabels[column] = label;
        grid->addWidget(label, line, 0, Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(field, line, 1, 1, kWidePairs * 2 - 1);
        ++line;
    }
    grid->setRowStretch(line, 1);
    for (int pairColumn = 0; pairColumn < kWidePairs; ++pairColumn)
        grid->setColumnStretch(pairColumn * 2 + 1, 1);

    FileNoEdit = static_cast<QLineEdit *>(Fields[person::FileNo]);
    NameEdit = static_cast<QLineEdit *>(Fields[person::Name]);
    CitizenNumberEdit = static_cast<QLineEdit *>(Fields[person::CitizenNumber]);
    BirthDateEdit = static_cast<QLineEdit *>(Fields[person::BirthDate]);
    SexCombo = static_cast<TCodeComboBox *>(Fields[person::Sex]);
    // The whole number: 18 characters, or a 15-digit one converted on leaving.
    CitizenNumberEdit->setMaxLength(18);
    return page;
}

QWidget *TPersonnelForm::CreateRowsPage(QTableWidget *&table, const char *name,
                                        const QVector<PersonColumn> &columns) {
    auto *page = new QWidget;
    page->setObjectName(QLatin1String(name) + QStringLiteral("Page"));
    table = Named(new QTableWidget(0, columns.size(), page),
                  QLatin1String(name) + QStringLiteral("Table"));
    QStringList titles;
    for (const PersonColumn &column : columns)
        titles << column.name;
    table->setHorizontalHeaderLabels(titles);
    ApplyGridLook(table);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    auto *add = MakeButton(page, "", QStringLiteral("增行"));
    add->setObjectName(QLatin1String(name) + QStringLiteral("AddRow"));
    auto *remove = MakeButton(page, "", QStringLiteral("删行"));
    remove->setObjectName(QLatin1String(name) + QStringLiteral("RemoveRow"));
    RowButtons << add << remove;
    connect(add, &QPushButton::clicked, table, [table] {
        table->insertRow(table->rowCount());
        table->setCurrentCell(table->rowCount() - 1, 0);
    });
    connect(remove, &QPushButton::clicked, table, [table] {
        if (table->currentRow() >= 0)
            table->removeRow(table->currentRow());
    });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(add);
    buttons->addWidget(remove);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(table, 1);
    layout->addLayout(buttons);
    return page;
}

void TPersonnelForm::CreateDesign() {
    setWindowTitle(QStringLiteral("人事档案"));
    SetDesignBounds(40, 30, 1180, 720);
    SetColor(QColor(255, 255, 225)); // clInfoBk, as the permission window
    setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
    QWidget *client = Client();

    Label1 = Named(new QLabel(QStringLiteral("人事档案"), client), QStringLiteral("Label1"));
    Label1->setFont(DesignFont(QStringLiteral("隶书"), 35));
    Label1->setAlignment(Qt::AlignCenter);

    // The list side.
    auto *listSide = Named(new QWidget, QStringLiteral("ListSide"));
    SearchEdit = Named(new QLineEdit(listSide), QStringLiteral("SearchEdit"));
    SearchEdit->setAccessibleName(QStringLiteral("查找"));
    SearchEdit->setMaxLength(60);
    SearchLabel =
        Named(new QLabel(QStringLiteral("查找"), listSide), QStringLiteral("SearchLabel"));
    SearchLabel->setBuddy(SearchEdit);
    SearchButton = MakeButton(listSide, "SearchButton", QStringLiteral("查找"));
    ShowAllCheck =
        Named(new QCheckBox(QStringLiteral("显示全部"), listSide), QStringLiteral("ShowAllCheck"));
    DepartmentTree = Named(new QTreeWidget(listSide), QStringLiteral("DepartmentTree"));
    DepartmentTree->setHeaderHidden(true);
    DepartmentTree->setAccessibleName(QStringLiteral("部门"));
    DepartmentTree->setMinimumWidth(130);
    Model = new TPersonListModel(this);
    Model->setObjectName(QStringLiteral("Model"));
    PersonGrid = Named(new QTableView(listSide), QStringLiteral("PersonGrid"));
    PersonGrid->setModel(Model);
    ApplyGridLook(PersonGrid);
    PersonGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PersonGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    PersonGrid->setAccessibleName(QStringLiteral("人员"));
    const int widths[] = {72, 64, 36, 76, 96, 96};
    for (int column = 0; column < int(std::size(widths)); ++column)
        PersonGrid->setColumnWidth(column, widths[column]);
    PersonGrid->horizontalHeader()->setStretchLastSection(true);
    CountLabel = Named(new QLabel(listSide), QStringLiteral("CountLabel"));

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(SearchLabel);
    searchRow->addWidget(SearchEdit, 1);
    searchRow->addWidget(SearchButton);
    searchRow->addWidget(ShowAllCheck);
    auto *listSplit = Named(new QSplitter(Qt::Horizontal, listSide), QStringLiteral("ListSplit"));
    listSplit->addWidget(DepartmentTree);
    listSplit->addWidget(PersonGrid);
    listSplit->setStretchFactor(1, 1);
    listSplit->setSizes({140, 420});
    auto *listLayout = new QVBoxLayout(listSide);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addLayout(searchRow);
    listLayout->addWidget(listSplit, 1);
    listLayout->addWidget(CountLabel);

    // The record side.
    auto *recordSide = Named(new QWidget, QStringLiteral("RecordSide"));
    RecordTabs = Named(new QTabWidget(recordSide), QStringLiteral("RecordTabs"));
    RecordTabs->addTab(CreateBasicPage(), QStringLiteral("基本情况"));
    RecordTabs->addTab(CreateRowsPage(EducationTable, "Education", EducationColumns()),
                       QStringLiteral("学历学位"));
    RecordTabs->addTab(CreateRowsPage(ResumeTable, "Resume", ResumeColumns()),
                       QStringLiteral("简历"));
    RecordTabs->addTab(CreateRowsPage(FamilyTable, "Family", FamilyColumns()),
                       QStringLiteral("家庭成员"));
    AddButton = MakeButton(recordSide, "AddButton", QStringLiteral("新增"));
    ChangeButton = MakeButton(recordSide, "ChangeButton", QStringLiteral("修改"));
    DeleteButton = MakeButton(recordSide, "DeleteButton", QStringLiteral("删除"));
    SaveButton = MakeButton(recordSide, "SaveButton", QStringLiteral("保存"));
    CancelButton = MakeButton(recordSide, "CancelButton", QStringLiteral("取消"));
    PhotoButton = MakeButton(recordSide, "PhotoButton", QStringLiteral("照片…"));
    CloseButton = MakeButton(recordSide, "CloseButton", QStringLiteral("关闭"));
    auto *buttonRow = new QHBoxLayout;
    for (QPushButton *button :
         {AddButton, ChangeButton, DeleteButton, SaveButton, CancelButton, PhotoButton})
        buttonRow->addWidget(button);
    buttonRow->addStretch(1);
    buttonRow->addWidget(CloseButton);
    auto *recordLayout = new QVBoxLayout(recordSide);
    recordLayout->setContentsMargins(0, 0, 0, 0);
    recordLayout->addWidget(RecordTabs, 1);
    recordLayout->addLayout(buttonRow);

    auto *sides = Named(new QSplitter(Qt::Horizontal, client), QStringLiteral("Sides"));
    sides->addWidget(listSide);
    sides->addWidget(recordSide);
    sides->setStretchFactor(1, 1);
    sides->setSizes({520, 640});
    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(11, 8, 11, 11);
    layout->setSpacing(8);
    layout->addWidget(Label1);
    layout->addWidget(sides, 1);

    // Tab order: the search, the tree and the grid, the record's tabs, then the buttons.
    QWidgetList order = {SearchEdit,     SearchButton, ShowAllCheck,
                         DepartmentTree, PersonGrid,   RecordTabs};
    for (QWidget *field : Fields)
        if (field)
            order << field;
    order << AddButton << ChangeButton << DeleteButton << SaveButton << CancelButton << PhotoButton
          << CloseButton;
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);

    OnClose = [this](QObject *sender, TCloseAction &action) { FormClose(sender, action); };
    const auto bind = [this](QPushButton *button, void (TPersonnelForm::*handler)(QObject *)) {
        connect(button, &QPushButton::clicked, this, [this, button, handler] {
            Application->Guard([this, button, handler] { (this->*handler)(button); });
        });
    };
    bind(SearchButton, &TPersonnelForm::SearchButtonClick);
    bind(AddButton, &TPersonnelForm::AddButtonClick);
    bind(ChangeButton, &TPersonnelForm::ChangeButtonClick);
    bind(DeleteButton, &TPersonnelForm::DeleteButtonClick);
    bind(SaveButton, &TPersonnelForm::SaveButtonClick);
    bind(CancelButton, &TPersonnelForm::CancelButtonClick);
    bind(PhotoButton, &TPersonnelForm::PhotoButtonClick);
    connect(SearchEdit, &QLineEdit::returnPressed, this,
            [this] { Application->Guard([this] { SearchButtonClick(SearchEdit); }); });
    connect(CloseButton, &QPushButton::clicked, this,
            [this] { Application->Guard([this] { Close(); }); });
    connect(CitizenNumberEdit, &QLineEdit::editingFinished, this,
            [this] { Application->Guard([this] { CitizenNumberLeft(); }); });
    connect(ShowAllCheck, &QCheckBox::toggled, this,
            [this] { Application->Guard([this] { Query(CurrentFileNo()); }); });
    connect(DepartmentTree, &QTreeWidget::currentItemChanged, this,
            [this] { Application->Guard([this] { Query(CurrentFileNo()); }); });
    connect(PersonGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { Application->Guard([this] { ShowCurrentPerson(); }); });
}
