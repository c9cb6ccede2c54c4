// 字典维护's design: the dictionaries on the left, the chosen one's entries beside them,
// the entry's boxes and the buttons below, in the permission window's colours and fonts.
#include "DictionaryForm.h"

#include "Application.h"
#include "Look.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

namespace {
template <typename W> W *Named(W *widget, const char *name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QPushButton *MakeButton(QWidget *parent, const char *name, const QString &caption) {
    auto *button = Named(new QPushButton(caption, parent), name);
    button->setFixedSize(89, 30);
    button->setAutoDefault(false);
    return button;
}

QLineEdit *MakeBox(QWidget *parent, const char *name, const QString &caption, int maxLength,
                   QLabel *&label, const char *labelName) {
    auto *box = Named(new QLineEdit(parent), name);
    box->setMaxLength(maxLength);
    box->setAccessibleName(caption);
    label = Named(new QLabel(caption, parent), labelName);
    label->setBuddy(box);
    return box;
}
} // namespace

void TDictionaryForm::CreateDesign() {
    setWindowTitle(QStringLiteral("字典维护"));
    SetDesignBounds(120, 80, 820, 560);
    SetColor(QColor(255, 255, 225)); // clInfoBk, as the permission window
    setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
    QWidget *client = Client();

    Label1 = Named(new QLabel(QStringLiteral("字典维护"), client), "Label1");
    Label1->setFont(DesignFont(QStringLiteral("隶书"), 35));
    Label1->setAlignment(Qt::AlignCenter);

    DictionaryList = Named(new QListWidget(client), "DictionaryList");
    DictionaryList->setAccessibleName(QStringLiteral("字典"));
    DictionaryList->setFixedWidth(130);
    EntryTree = Named(new QTreeWidget(client), "EntryTree");
    EntryTree->setAccessibleName(QStringLiteral("代码"));
    EntryTree->setHeaderLabels({QStringLiteral("代码"), QStringLiteral("名称"),
                                QStringLiteral("拼音缩写"), QStringLiteral("级别"),
                                QStringLiteral("停用"), QStringLiteral("来源")});
    EntryTree->setColumnWidth(0, 110);
    EntryTree->setColumnWidth(1, 200);
    EntryTree->setColumnWidth(2, 70);
    EntryTree->setColumnWidth(3, 56);
    EntryTree->setColumnWidth(4, 40);
    EntryTree->setUniformRowHeights(true); // 行政区划's thousands of rows lay out at once

    // The widths the dictionary's columns hold (src/data's 字典).
    CodeEdit = MakeBox(client, "CodeEdit", QStringLiteral("代码"), 20, CodeLabel, "CodeLabel");
    NameEdit = MakeBox(client, "NameEdit", QStringLiteral("名称"), 60, NameLabel, "NameLabel");
    ParentEdit =
        MakeBox(client, "ParentEdit", QStringLiteral("上级代码"), 20, ParentLabel, "ParentLabel");
    GradeEdit = MakeBox(client, "GradeEdit", QStringLiteral("级别"), 6, GradeLabel, "GradeLabel");

    AddButton = MakeButton(client, "AddButton", QStringLiteral("新增"));
    ChangeButton = MakeButton(client, "ChangeButton", QStringLiteral("修改"));
    RetireButton = MakeButton(client, "RetireButton", QStringLiteral("停用"));
    DeleteButton = MakeButton(client, "DeleteButton", QStringLiteral("删除"));
    SaveButton = MakeButton(client, "SaveButton", QStringLiteral("保存"));
    CancelButton = MakeButton(client, "CancelButton", QStringLiteral("取消"));
    CloseButton = MakeButton(client, "CloseButton", QStringLiteral("关闭"));

    auto *boxes = new QGridLayout;
    boxes->addWidget(CodeLabel, 0, 0, Qt::AlignRight);
    boxes->addWidget(CodeEdit, 0, 1);
    boxes->addWidget(NameLabel, 0, 2, Qt::AlignRight);
    boxes->addWidget(NameEdit, 0, 3);
    boxes->addWidget(ParentLabel, 1, 0, Qt::AlignRight);
    boxes->addWidget(ParentEdit, 1, 1);
    boxes->addWidget(GradeLabel, 1, 2, Qt::AlignRight);
    boxes->addWidget(GradeEdit, 1, 3);
    boxes->setColumnStretch(1, 1);
    boxes->setColumnStretch(3, 2);

    auto *buttonRow = new QHBoxLayout;
    for (QPushButton *button :
         {AddButton, ChangeButton, RetireButton, DeleteButton, SaveButton, CancelButton})
        buttonRow->addWidget(button);
    buttonRow->addStretch(1);
    buttonRow->addWidget(CloseButton);

    auto *right = new QVBoxLayout;
    right->addWidget(EntryTree, 1);
    right->addLayout(boxes);
    right->addLayout(buttonRow);
    auto *sides = new QHBoxLayout;
    sides->addWidget(DictionaryList);
    sides->addLayout(right, 1);
    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(11, 8, 11, 11);
    layout->setSpacing(8);
    layout->addWidget(Label1);
    layout->addLayout(sides, 1);

    // Tab order: the dictionaries, the entries, the boxes, then the buttons.
    QWidget *order[] = {DictionaryList, EntryTree,    CodeEdit,     NameEdit,     ParentEdit,
                        GradeEdit,      AddButton,    ChangeButton, RetireButton, DeleteButton,
                        SaveButton,     CancelButton, CloseButton};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    OnClose = [this](QObject *sender, TCloseAction &action) { FormClose(sender, action); };
    const auto bind = [this](QPushButton *button, void (TDictionaryForm::*handler)(QObject *)) {
        connect(button, &QPushButton::clicked, this, [this, button, handler] {
            Application->Guard([this, button, handler] { (this->*handler)(button); });
        });
    };
    bind(AddButton, &TDictionaryForm::AddButtonClick);
    bind(ChangeButton, &TDictionaryForm::ChangeButtonClick);
    bind(RetireButton, &TDictionaryForm::RetireButtonClick);
    bind(DeleteButton, &TDictionaryForm::DeleteButtonClick);
    bind(SaveButton, &TDictionaryForm::SaveButtonClick);
    bind(CancelButton, &TDictionaryForm::CancelButtonClick);
    connect(CloseButton, &QPushButton::clicked, this,
            [this] { Application->Guard([this] { Close(); }); });
    connect(DictionaryList, &QListWidget::currentTextChanged, this,
            [this] { Application->Guard([this] { ShowEntries(); }); });
    connect(EntryTree, &QTreeWidget::currentItemChanged, this,
            [this] { Application->Guard([this] { ShowCurrentEntry(); }); });
}
