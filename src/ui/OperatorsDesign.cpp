// The operator-management window's design: its controls, places, captions, tab order,
// colours and fonts, and the binding of its handlers. It has the permission window's look.
#include "Operators.h"

#include "Application.h"
#include "DBGrid.h"
#include "DataSource.h"
#include "Look.h"
#include "Schema.h"
#include "Table.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {
QPushButton *MakeButton(QWidget *parent, const char *name, const QString &caption, int top) {
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(480, top, 89, 30);
    button->setAutoDefault(false);
    return button;
}
} // namespace

void TOperatorsForm::CreateDesign() {
    setWindowTitle(QStringLiteral("工号管理"));
    SetDesignBounds(185, 124, 600, 388);
    SetColor(QColor(255, 255, 225)); // clInfoBk, as the permission window
    setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
    QWidget *client = Client();

    Table1 = new TTable(QStringLiteral("Table1"), this);
    Table1->SetTableName(QStringLiteral("人员.db"));
    Table1->SetReadOnly(true); // the book writes; the grid only shows
    DataSource1 = new TDataSource(QStringLiteral("DataSource1"), this);
    DataSource1->SetDataSet(Table1);
    DataSource1->AutoEdit = false;

    Label1 = new QLabel(QStringLiteral("工号管理"), client);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(224, 20, 144, 35);
    Label1->setFont(DesignFont(QStringLiteral("隶书"), 35));

    GroupBox1 = new QGroupBox(QStringLiteral("操作人员信息"), client);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(11, 69, 458, 266);
    DBGrid1 = new TDBGrid(GroupBox1);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setGeometry(9, 19, 440, 237);
    // "状态" and "最近登录" are worked out from the row as it is painted: the grid still
    // reads only the rows it shows.
    DBGrid1->SetColumns(
        {{Col::JobNo, QString(), 64, true},
         {Col::Name, QString(), 84, true},
         {Col::LevelName, QString(), 84, true},
         {QStringLiteral("状态"), QString(), 56, true,
          [this](const TTable &table, int position) { return StatusAt(table, position); }},
         {Col::LastSignIn, QString(), 112, true,
          [this](const TTable &table, int position) { return LastSignInAt(table, position); }}});
    DBGrid1->SetDataSource(DataSource1);
    DBGrid1->setAccessibleName(GroupBox1->title());

    AddButton = MakeButton(client, "AddButton", QStringLiteral("新增"), 69);
    ChangeButton = MakeButton(client, "ChangeButton", QStringLiteral("修改"), 116);
    ResetButton = MakeButton(client, "ResetButton", QStringLiteral("重设口令"), 163);
    UnlockButton = MakeButton(client, "UnlockButton", QStringLiteral("解锁"), 210);
    DeleteButton = MakeButton(client, "DeleteButton", QStringLiteral("删除"), 257);
    CloseButton = MakeButton(client, "CloseButton", QStringLiteral("关闭"), 305);

    // Tab order: the operators, then the buttons top to bottom; the group box takes no
    // focus.
    QWidget *order[] = {DBGrid1,      AddButton,    ChangeButton, ResetButton,
                        UnlockButton, DeleteButton, CloseButton};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    OnActivate = [this](QObject *sender) { FormActivate(sender); };
    OnClose = [this](QObject *sender, TCloseAction &action) { FormClose(sender, action); };
    const auto bind = [this](QPushButton *button, void (TOperatorsForm::*handler)(QObject *)) {
        connect(button, &QPushButton::clicked, this, [this, button, handler] {
            Application->Guard([this, button, handler] { (this->*handler)(button); });
        });
    };
    bind(AddButton, &TOperatorsForm::AddButtonClick);
    bind(ChangeButton, &TOperatorsForm::ChangeButtonClick);
    bind(ResetButton, &TOperatorsForm::ResetButtonClick);
    bind(UnlockButton, &TOperatorsForm::UnlockButtonClick);
    bind(DeleteButton, &TOperatorsForm::DeleteButtonClick);
    connect(CloseButton, &QPushButton::clicked, this,
            [this] { Application->Guard([this] { Close(); }); });
}
