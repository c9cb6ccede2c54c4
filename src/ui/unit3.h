#pragma once

#include "Form.h"

class QGroupBox;
class QLabel;
class QPushButton;
class TDBCheckBox;
class TDBGrid;
class TDataSource;
class TTable;

// The permission-management window: the operators and the identities side by side, and
// the six menu-group flags of one permission row, changed in a modify, save and cancel
// cycle. A click on an identity brings up its permission row, creating it when missing.
class TForm3 : public TForm {
    Q_OBJECT
public:
    TForm3();

    QPushButton *BitBtn1; // "修改"
    QPushButton *BitBtn3; // "取消"
    QGroupBox *GroupBox1; // "权限": the six flags
    TDBCheckBox *DBCheckBox1;
    TDBCheckBox *DBCheckBox2;
    TDBCheckBox *DBCheckBox3;
    QGroupBox *GroupBox2; // "身份"
    TDBGrid *DBGrid2;     // the identities
    QPushButton *BitBtn2; // "保存"
    TTable *Table1;       // the permission table "权限.db"
    TDataSource *DataSource1;
    TTable *Table2; // the identity table "身份.db"
    TDataSource *DataSource2;
    QGroupBox *GroupBox3; // "操作人员信息"
    TDBGrid *DBGrid1;     // the operators
    TTable *Table3;       // the personnel table "人员.db"
    TDataSource *DataSource3;
    QLabel *Label1; // "权限管理"
    TDBCheckBox *DBCheckBox4;
    TDBCheckBox *DBCheckBox5;
    TDBCheckBox *DBCheckBox6;
    QLabel *Label2; // "权限编号：" and the number of the row the boxes show

    static const QString PermissionNoCaption; // "权限编号："

    void FormActivate(QObject *Sender);
    void FormClose(QObject *Sender, TCloseAction &Action);
    void BitBtn1Click(QObject *Sender);
    void BitBtn2Click(QObject *Sender);
    void BitBtn3Click(QObject *Sender);
    void DBGrid2CellClick(QObject *Sender, int Column);
    // Ctrl+Delete in the operators' grid, confirmed: the account book deletes the account,
    // refusing the signed-in operator's own and the last that may enter 系统维护.
    void DeleteOperatorRow();

private:
    void CreateDesign();
    // The viewing state (false) or the modifying state (true), set in the design's order.
    void SetModifying(bool modifying);
    // Label2 brought to the permission row now current (no number while none is).
    void ShowPermissionNo();
};

extern TForm3 *Form3;
