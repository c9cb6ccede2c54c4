#pragma once

#include "Form.h"

#include <QString>

class QAction;
class QMdiArea;
class QMenu;
class QMenuBar;
class TStatusBar;
class TTable;

// The main window: an MDI frame whose menu groups follow the permission row of the
// signed-in operator's identity, with the operator in its status bar.
class TForm2 : public TForm {
    Q_OBJECT
public:
    TForm2();

    QMenuBar *MainMenu;
    QMdiArea *ClientArea; // the MDI client area; it never holds a child window

    // The menu tree: QMenu for a group or sub-menu, QAction for an entry.
    QAction *N1; // "人事档案登记": a title on the menu bar without a drop-down
    QMenu *N23;
    QAction *N24, *N26, *N22, *N27, *N28, *N29, *N30, *N31, *N32;
    QMenu *N11;
    QAction *N42, *N43, *N41, *N44, *N45;
    QMenu *N14;
    QAction *N2, *N33, *N34, *N35, *N36, *N37, *N38, *N39;
    QMenu *N7;
    QAction *N18, *N21, *N20;
    QMenu *N4;
    QAction *N9, *N10, *N46;
    QMenu *N12;
    QAction *N13, *N25, *N47, *N15, *N5, *N8, *N3, *N16, *N17;
    QMenu *N48;
    QAction *N50, *N19, *N49, *N6; // N50: "修改密码" as N13, for every operator

    TStatusBar *StatusBar1;
    TTable *Table1; // the permission table, re-opened at every activation

    void FormActivate(QObject *Sender);
    void N3Click(QObject *Sender);
    void N5Click(QObject *Sender);
    void N13Click(QObject *Sender); // "修改密码", under 系统维护 (N13) and 帮助 (N50)
    void N15Click(QObject *Sender);
    void N19Click(QObject *Sender);
    void N8Click(QObject *Sender);  // "数据浏览"
    void N6Click(QObject *Sender);  // "关于"
    void N1Click(QObject *Sender);  // "人事档案登记"
    void N25Click(QObject *Sender); // "字典维护"
    void FormClose(QObject *Sender, TCloseAction &Action);

    // The title action of a gated group on the menu bar, by gating order 1..6.
    QAction *GroupTitle(int order) const;
    // Shows a gated group, or hides it with every entry below it disabled, so that nothing
    // reaches a hidden entry (an accessibility "press", a shortcut) either.
    void SetGroupShown(int order, bool shown);
    // Whether the signed-in operator may use "权限管理", "工号管理" and "数据浏览" now, read
    // from the table itself.
    bool MayManagePermissions();
    // Whether the signed-in operator may work in the personnel file now ("人事档案"), read
    // from the table itself like MayManagePermissions.
    bool MayUsePersonnelFile();

protected:
    void changeEvent(QEvent *event) override;

private:
    void CreateDesign();
    void CreateMainMenu();
    void CreateStatusBar();
    // Table1 closed and opened afresh on the permission table, on the row of the signed-in
    // operator's identity; false when there is no such row.
    bool OpenOperatorsPermissionRow();
    // The flag of gating order `order` of the signed-in operator's row, read now: false
    // when signed out, without a row, or when it reads "False".
    bool MayUseGroup(int order);
};

extern TForm2 *Form2;
