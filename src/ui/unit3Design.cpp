// The permission-management window's design: its controls, places, captions, tab order,
// colours and fonts, and the binding of its handlers.
#include "unit3.h"

#include "Application.h"
#include "DBCheckBox.h"
#include "DBGrid.h"
#include "DataSource.h"
#include "Look.h"
#include "Table.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

QPushButton *MakeButton(QWidget *parent, const QString &caption, const QRect &place) {
    auto *button = new QPushButton(caption, parent);
    button->setGeometry(place);
    button->setAutoDefault(false);
    return button;
}

QGroupBox *MakeGroupBox(QWidget *parent, const QString &caption, const QRect &place) {
    auto *box = new QGroupBox(caption, parent);
    box->setGeometry(place);
    return box;
}

TDBCheckBox *MakeFlagBox(QGroupBox *parent, TDataSource *source, const QString &column, int top,
                         int height) {
    auto *box = new TDBCheckBox(parent);
    box->setText(column); // captioned like the flag column it shows
    box->setGeometry(23, top, 115, height);
    box->SetDataSource(source);
    box->SetDataField(column);
    box->ValueChecked = QStringLiteral("True");
    box->ValueUnchecked = QStringLiteral("False");
    return box;
}

TTable *MakeTable(QObject *owner, const QString &name, const QString &tableName) {
    auto *table = new TTable(name, owner);
    table->SetTableName(tableName);
    return table;
}

TDataSource *MakeDataSource(QObject *owner, const QString &name, TTable *table) {
    auto *source = new TDataSource(name, owner);
    source->SetDataSet(table);
    source->AutoEdit = true;
    return source;
}

} // namespace

void TForm3::CreateDesign() {
    setWindowTitle(QStringLiteral("Form3"));
    SetDesignBounds(185, 124, 566, 388);
    SetColor(QColor(255, 255, 225)); // clInfoBk
    setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
    QWidget *client = Client();

    // Members in declaration order. The table objects and data sources come first where
    // the controls bound to them need them.
    Table1 = MakeTable(this, QStringLiteral("Table1"), QStringLiteral("权限.db"));
    Table2 = MakeTable(this, QStringLiteral("Table2"), QStringLiteral("身份.db"));
    Table3 = MakeTable(this, QStringLiteral("Table3"), QStringLiteral("人员.db"));
    DataSource1 = MakeDataSource(this, QStringLiteral("DataSource1"), Table1);
    DataSource2 = MakeDataSource(this, QStringLiteral("DataSource2"), Table2);
    DataSource3 = MakeDataSource(this, QStringLiteral("DataSource3"), Table3);

    BitBtn1 = MakeButton(client, QStringLiteral("修改"), QRect(337, 116, 89, 30));
    BitBtn3 = MakeButton(client, QStringLiteral("取消"), QRect(337, 266, 89, 30));
    GroupBox1 = MakeGroupBox(client, QStringLiteral("权限"), QRect(432, 69, 113, 266));
    // Numbered in tab order; on screen "工资管理" stands above "人员管理".
    DBCheckBox1 = MakeFlagBox(GroupBox1, DataSource1, QStringLiteral("人事档案"), 19, 20);
    DBCheckBox2 = MakeFlagBox(GroupBox1, DataSource1, QStringLiteral("人员管理"), 104, 20);
    DBCheckBox3 = MakeFlagBox(GroupBox1, DataSource1, QStringLiteral("工资管理"), 66, 20);
    GroupBox2 = MakeGroupBox(client, QStringLiteral("身份"), QRect(176, 69, 153, 266));
    DBGrid2 = new TDBGrid(GroupBox2);
    DBGrid2->setGeometry(9, 19, 136, 237);
    DBGrid2->SetDataSource(DataSource2); // every column of the identity table
    BitBtn2 = MakeButton(client, QStringLiteral("保存"), QRect(337, 192, 89, 30));
    GroupBox3 = MakeGroupBox(client, QStringLiteral("操作人员信息"), QRect(11, 69, 158, 266));
    DBGrid1 = new TDBGrid(GroupBox3);
    DBGrid1->setGeometry(9, 19, 136, 237);
    // "口令" and "密级编号" are never shown.
    DBGrid1->SetColumns({{QStringLiteral("编号"), QString(), 29, true},
                         {QStringLiteral("姓名"), QString(), 38, true},
                         {QStringLiteral("密级名称"), QString(), 54, true}});
    DBGrid1->SetDataSource(DataSource3);
    // A screen reader names each grid after the group box around it.
    DBGrid1->setAccessibleName(GroupBox3->title());
    DBGrid2->setAccessibleName(GroupBox2->title());
    Label1 = new QLabel(QStringLiteral("权限管理"), client);
    Label1->setGeometry(214, 20, 144, 35);
    Label1->setFont(DesignFont(QStringLiteral("隶书"), 35));
    DBCheckBox4 = MakeFlagBox(GroupBox1, DataSource1, QStringLiteral("信息查询"), 142, 20);
    DBCheckBox5 = MakeFlagBox(GroupBox1, DataSource1, QStringLiteral("报表打印"), 180, 20);
    DBCheckBox6 = MakeFlagBox(GroupBox1, DataSource1, QStringLiteral("系统维护"), 217, 21);
    // Whose flags the boxes show: the number of the permission row, on the line of the
    // group box's title, right of "权限".
    Label2 = new QLabel(client);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(460, 69, 82, 15);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The viewing state.
    GroupBox1->setEnabled(false);
    BitBtn1->setEnabled(true);
    BitBtn2->setEnabled(false);
    BitBtn3->setEnabled(false);

    // Tab order: "修改", "取消", the flags (by number), the identities, "保存", the
    // operators; the group boxes themselves take no focus.
    QWidget *order[] = {BitBtn1,     BitBtn3,     DBCheckBox1, DBCheckBox2,
                        DBCheckBox3, DBCheckBox4, DBCheckBox5, DBCheckBox6,
                        DBGrid2,     BitBtn2,     DBGrid1};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    OnActivate = [this](QObject *sender) { FormActivate(sender); };
    OnClose = [this](QObject *sender, TCloseAction &action) { FormClose(sender, action); };
    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { Application->Guard([this] { BitBtn1Click(BitBtn1); }); });
    connect(BitBtn2, &QPushButton::clicked, this,
            [this] { Application->Guard([this] { BitBtn2Click(BitBtn2); }); });
    connect(BitBtn3, &QPushButton::clicked, this,
            [this] { Application->Guard([this] { BitBtn3Click(BitBtn3); }); });
    DBGrid2->OnCellClick = [this](QObject *sender, int column) {
        DBGrid2CellClick(sender, column);
    };
    connect(DataSource1, &TDataSource::StateChanged, this, &TForm3::ShowPermissionNo);
    connect(DataSource1, &TDataSource::DataChanged, this, &TForm3::ShowPermissionNo);
    connect(DataSource1, &TDataSource::FieldChanged, this, &TForm3::ShowPermissionNo);
    ShowPermissionNo();
}
