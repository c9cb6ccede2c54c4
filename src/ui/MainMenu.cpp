// The main window's menu tree, every entry under its design name, in design order.
#include "Unit2.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace {

QMenu *AddGroup(QMenuBar *bar, const char *name, const QString &caption) {
    QMenu *group = bar->addMenu(caption);
    group->setObjectName(QLatin1String(name));
    group->menuAction()->setObjectName(QLatin1String(name));
    return group;
}

QMenu *AddSubMenu(QMenu *parent, const char *name, const QString &caption) {
    QMenu *menu = parent->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    return menu;
}

QAction *AddEntry(QMenu *parent, const char *name, const QString &caption) {
    QAction *entry = parent->addAction(caption);
    entry->setObjectName(QLatin1String(name));
    return entry;
}

} // namespace

void TForm2::CreateMainMenu() {
    MainMenu = menuBar();
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    // Only the system's native menu bar would move it out of the window.
    MainMenu->setNativeMenuBar(false);
    MainMenu->setFont(QApplication::font()); // menus use the system's menu font

    N1 = MainMenu->addAction(QStringLiteral("人事档案登记"));
    N1->setObjectName(QStringLiteral("N1"));

    N23 = AddGroup(MainMenu, "N23", QStringLiteral("人员管理"));
    N24 = AddEntry(N23, "N24", QStringLiteral("人员流动管理"));
    N26 = AddEntry(N23, "N26", QStringLiteral("人员奖惩管理"));
    N22 = AddEntry(N23, "N22", QStringLiteral("人员教育培训管理"));
    N27 = AddEntry(N23, "N27", QStringLiteral("人员考察信息"));
    N28 = AddEntry(N23, "N28", QStringLiteral("人员职务变动"));
    N29 = AddEntry(N23, "N29", QStringLiteral("人员职称变动"));
    N30 = AddEntry(N23, "N30", QStringLiteral("人员工资变动"));
    N31 = AddEntry(N23, "N31", QStringLiteral("人员调动"));
    N32 = AddEntry(N23, "N32", QStringLiteral("科研成果管理"));

    N11 = AddGroup(MainMenu, "N11", QStringLiteral("工资管理"));
    N42 = AddEntry(N11, "N42", QStringLiteral("月工资管理"));
    N43 = AddEntry(N11, "N43", QStringLiteral("固定性工资管理"));
    N41 = AddEntry(N11, "N41", QStringLiteral("工资查询"));
    N44 = AddEntry(N11, "N44", QStringLiteral("调资记录"));
    N45 = AddEntry(N11, "N45", QStringLiteral("参数设置"));

    N14 = AddGroup(MainMenu, "N14", QStringLiteral("信息查询"));
    N2 = AddEntry(N14, "N2", QStringLiteral("定制查询"));
    N33 = AddEntry(N14, "N33", QStringLiteral("基本情况查询"));
    N34 = AddEntry(N14, "N34", QStringLiteral("奖惩查询"));
    N35 = AddEntry(N14, "N35", QStringLiteral("流动信息查询"));
    N36 = AddEntry(N14, "N36", QStringLiteral("职务变动查询"));
    N37 = AddEntry(N14, "N37", QStringLiteral("职称变动查询"));
    N38 = AddEntry(N14, "N38", QStringLiteral("科研成果查询"));
    N39 = AddEntry(N14, "N39", QStringLiteral("人员工资变动查询"));

    N7 = AddGroup(MainMenu, "N7", QStringLiteral("报表打印"));
    N18 = AddEntry(N7, "N18", QStringLiteral("人事花名册"));
    N21 = AddEntry(N7, "N21", QStringLiteral("人事信息统计"));
    N20 = AddEntry(N7, "N20", QStringLiteral("职称信息统计"));
    N4 = AddSubMenu(N7, "N4", QStringLiteral("登记表生成"));
    N9 = AddEntry(N4, "N9", QStringLiteral("人员登记表"));
    N10 = AddEntry(N4, "N10", QStringLiteral("人员简历表"));
    N46 = AddEntry(N7, "N46", QStringLiteral("月工资单"));

    N12 = AddGroup(MainMenu, "N12", QStringLiteral("系统维护"));
    N13 = AddEntry(N12, "N13", QStringLiteral("修改密码"));
    N25 = AddEntry(N12, "N25", QStringLiteral("字典维护"));
    N47 = AddEntry(N12, "N47", QStringLiteral("主要工资项设置"));
    N15 = AddEntry(N12, "N15", QStringLiteral("工号管理"));
    N5 = AddEntry(N12, "N5", QStringLiteral("数据备份"));
    N8 = AddEntry(N12, "N8", QStringLiteral("数据浏览"));
    N3 = AddEntry(N12, "N3", QStringLiteral("权限管理"));
    N16 = AddEntry(N12, "N16", QStringLiteral("数据切换"));
    N17 = AddEntry(N12, "N17", QStringLiteral("数据初始化"));

    N48 = AddGroup(MainMenu, "N48", QStringLiteral("帮助"));
    // Every operator's way to the own password: 系统维护 is shown to few.
    N50 = AddEntry(N48, "N50", QStringLiteral("修改密码"));
    N19 = AddEntry(N48, "N19", QStringLiteral("退出本系统"));
    N49 = N48->addSeparator();
    N49->setObjectName(QStringLiteral("N49"));
    N6 = AddEntry(N48, "N6", QStringLiteral("关于"));
}
