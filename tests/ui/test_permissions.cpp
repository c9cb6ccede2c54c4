// The permission-management window in the program's shell: its design, activation,
// the identity click, the modify/save/cancel cycle, closing, and its grids' effects on
// the other windows.
#include "DBCheckBox.h"
#include "DBGrid.h"
#include "Look.h"
#include "Schema.h"
#include "ShellFixture.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

// The six boxes with the flag column each one shows.
QList<TDBCheckBox *> FlagBoxes() {
    return {Form3->DBCheckBox1, Form3->DBCheckBox2, Form3->DBCheckBox3,
            Form3->DBCheckBox4, Form3->DBCheckBox5, Form3->DBCheckBox6};
}

// The boxes' states in the permission table's column order: 人事档案, 报表打印, 工资管理,
// 系统维护, 信息查询, 人员管理.
QList<Qt::CheckState> BoxStates() {
    const QStringList columns = {"人事档案", "报表打印", "工资管理",
                                 "系统维护", "信息查询", "人员管理"};
    QList<Qt::CheckState> states;
    for (const QString &column : columns) {
        for (TDBCheckBox *box : FlagBoxes())
            if (box->DataField() == column)
                states << box->checkState();
    }
    return states;
}

QList<Qt::CheckState> All(Qt::CheckState state) {
    return QList<Qt::CheckState>(6, state);
}

bool Modifying() {
    return Form3->GroupBox1->isEnabled() && !Form3->BitBtn1->isEnabled() &&
           Form3->BitBtn2->isEnabled() && Form3->BitBtn3->isEnabled();
}

bool Viewing() {
    return !Form3->GroupBox1->isEnabled() && Form3->BitBtn1->isEnabled() &&
           !Form3->BitBtn2->isEnabled() && !Form3->BitBtn3->isEnabled();
}

// A click on the part of the cell that shows: the grid is narrower than its columns.
void ClickCell(TDBGrid *grid, int row, int column) {
    grid->scrollTo(grid->model()->index(row, column));
    const QRect shown =
        grid->visualRect(grid->model()->index(row, column)).intersected(grid->viewport()->rect());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, shown.center());
}

// The controls that Tab visits, from `from` on.
QWidget *NextTabStop(QWidget *from) {
    QWidget *next = from->nextInFocusChain();
    while (next != from && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

void Click(QWidget *control) {
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(8, control->height() / 2));
}

QString CurrentPermissionNo() {
    return Form3->Table1->FieldByName(Col::PermissionNo).AsString();
}

} // namespace

class PermissionsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Shell> shell;

    QVector<QVariantList> Permissions() const { return shell->data->Rows(PermissionTable()); }

    // The identities: A (all flags True), B (mixed), c (its row is "C", all False), D
    // (no permission row); two operators.
    void AddRows() {
        TempDataDir &data = *shell->data;
        data.AddIdentity("A", "管理员");
        data.AddIdentity("B", "操作员");
        data.AddIdentity("c", "访客");
        data.AddIdentity("D", "新身份");
        data.AddPermission("A", {"True", "True", "True", "True", "True", "True"});
        data.AddPermission("B", {"True", "False", "True", "False", "True", "False"});
        data.AddPermission("C", {"False", "False", "False", "False", "False", "False"});
        data.AddOperator("001", "", "张三", "A", "管理员");
        data.AddOperator("002", "", "李四", "B", "操作员");
    }

private slots:
    void initTestCase() { shell = std::make_unique<Shell>(); }
    void cleanupTestCase() { shell.reset(); }
    void init() {
        // The window keeps its tables open while hidden only in a test that left it so.
        Form3->Table1->Close();
        Form3->Table2->Close();
        Form3->Table3->Close();
        Form3->GroupBox1->setEnabled(false);
        Form3->BitBtn1->setEnabled(true);
        Form3->BitBtn2->setEnabled(false);
        Form3->BitBtn3->setEnabled(false);
        shell->Reset();
        AddRows();
    }

    void designPlacesAndCaptions_data() {
        QTest::addColumn<QWidget *>("control");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("place");
        QTest::newRow("BitBtn1") << (QWidget *)Form3->BitBtn1 << "修改" << QRect(337, 116, 89, 30);
        QTest::newRow("BitBtn2") << (QWidget *)Form3->BitBtn2 << "保存" << QRect(337, 192, 89, 30);
        QTest::newRow("BitBtn3") << (QWidget *)Form3->BitBtn3 << "取消" << QRect(337, 266, 89, 30);
        QTest::newRow("GroupBox1")
            << (QWidget *)Form3->GroupBox1 << "权限" << QRect(432, 69, 113, 266);
        QTest::newRow("GroupBox2")
            << (QWidget *)Form3->GroupBox2 << "身份" << QRect(176, 69, 153, 266);
        QTest::newRow("GroupBox3")
            << (QWidget *)Form3->GroupBox3 << "操作人员信息" << QRect(11, 69, 158, 266);
        QTest::newRow("Label1") << (QWidget *)Form3->Label1 << "权限管理"
                                << QRect(214, 20, 144, 35);
        QTest::newRow("Label2") << (QWidget *)Form3->Label2 << "权限编号："
                                << QRect(460, 69, 82, 15);
        QTest::newRow("DBGrid1") << (QWidget *)Form3->DBGrid1 << "" << QRect(9, 19, 136, 237);
        QTest::newRow("DBGrid2") << (QWidget *)Form3->DBGrid2 << "" << QRect(9, 19, 136, 237);
        // The boxes by number; on screen 工资管理 (3) stands above 人员管理 (2).
        QTest::newRow("DBCheckBox1")
            << (QWidget *)Form3->DBCheckBox1 << "人事档案" << QRect(23, 19, 115, 20);
        QTest::newRow("DBCheckBox2")
            << (QWidget *)Form3->DBCheckBox2 << "人员管理" << QRect(23, 104, 115, 20);
        QTest::newRow("DBCheckBox3")
            << (QWidget *)Form3->DBCheckBox3 << "工资管理" << QRect(23, 66, 115, 20);
        QTest::newRow("DBCheckBox4")
            << (QWidget *)Form3->DBCheckBox4 << "信息查询" << QRect(23, 142, 115, 20);
        QTest::newRow("DBCheckBox5")
            << (QWidget *)Form3->DBCheckBox5 << "报表打印" << QRect(23, 180, 115, 20);
        QTest::newRow("DBCheckBox6")
            << (QWidget *)Form3->DBCheckBox6 << "系统维护" << QRect(23, 217, 115, 21);
    }
    void designPlacesAndCaptions() {
        QFETCH(QWidget *, control);
        QFETCH(QString, caption);
        QFETCH(QRect, place);
        QCOMPARE(control->geometry(), place);
        QString text;
        if (auto *button = qobject_cast<QAbstractButton *>(control))
            text = button->text();
        else if (auto *box = qobject_cast<QGroupBox *>(control))
            text = box->title();
        else if (auto *label = qobject_cast<QLabel *>(control))
            text = label->text();
        QCOMPARE(text, caption);
        if (auto *box = qobject_cast<TDBCheckBox *>(control)) {
            QCOMPARE(box->DataField(), caption); // bound to the column it is captioned with
            QCOMPARE(box->DataSource(), Form3->DataSource1);
            QCOMPARE(box->ValueChecked, QStringLiteral("True"));
            QCOMPARE(box->ValueUnchecked, QStringLiteral("False"));
            QCOMPARE(box->parentWidget(), Form3->GroupBox1);
        }
    }

    void designWindowTablesAndTabOrder() {
        QCOMPARE(Form3->windowTitle(), QStringLiteral("Form3"));
        QCOMPARE(Form3->Client()->palette().color(QPalette::Window), QColor(255, 255, 225));
        QCOMPARE(Form3->Label1->font().family(), FaceForDesignName(QStringLiteral("隶书")));
        QCOMPARE(Form3->Label1->font().pixelSize(), 35);
        QCOMPARE(Form3->font().pixelSize(), 11);
        const QList<TTable *> tables = {Form3->Table1, Form3->Table2, Form3->Table3};
        const QStringList names = {"Table1", "Table2", "Table3"};
        const QStringList files = {"权限.db", "身份.db", "人员.db"};
        const QList<TDataSource *> sources = {Form3->DataSource1, Form3->DataSource2,
                                              Form3->DataSource3};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(tables[i]->Name(), names[i]);
            QCOMPARE(tables[i]->TableName(), files[i]);
            QCOMPARE(sources[i]->DataSet(), tables[i]);
            QVERIFY(sources[i]->AutoEdit);
        }
        QCOMPARE(Form3->DBGrid2->DataSource(), Form3->DataSource2);
        QCOMPARE(Form3->DBGrid1->DataSource(), Form3->DataSource3);
        QVERIFY(Viewing());
        // Tab order with everything enabled: 修改, 取消, the boxes by number, the
        // identities, 保存, the operators, and round again.
        Form3->GroupBox1->setEnabled(true);
        Form3->BitBtn2->setEnabled(true);
        Form3->BitBtn3->setEnabled(true);
        const QList<QWidget *> order = {Form3->BitBtn1,     Form3->BitBtn3,     Form3->DBCheckBox1,
                                        Form3->DBCheckBox2, Form3->DBCheckBox3, Form3->DBCheckBox4,
                                        Form3->DBCheckBox5, Form3->DBCheckBox6, Form3->DBGrid2,
                                        Form3->BitBtn2,     Form3->DBGrid1,     Form3->BitBtn1};
        for (int i = 0; i + 1 < order.size(); ++i)
            QCOMPARE(NextTabStop(order[i]), order[i + 1]);
    }

    void gridsColumns() {
        Form3->Show();
        TDBGrid *operators = Form3->DBGrid1;
        QCOMPARE(operators->model()->columnCount(), 3);
        const QStringList titles = {"编号", "姓名", "密级名称"};
        const QList<int> widths = {29, 38, 54};
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(operators->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
            QCOMPARE(operators->columnWidth(c), widths[c]);
            QVERIFY(operators->Model()->ColumnReadOnly(c));
        }
        QCOMPARE(operators->model()->index(1, 1).data().toString(), QStringLiteral("李四"));
        // Every column of the identity table, in its order.
        TDBGrid *identities = Form3->DBGrid2;
        QCOMPARE(identities->model()->columnCount(), IdentityTable().columns.size());
        for (int c = 0; c < identities->model()->columnCount(); ++c)
            QCOMPARE(identities->model()->headerData(c, Qt::Horizontal).toString(),
                     IdentityTable().columns[c].name);
        QCOMPARE(identities->model()->rowCount(), 4);
    }

    void activationOpensTheTablesOnTheirFirstRows() {
        Form3->Show();
        QVERIFY(Form3->Table1->Active() && Form3->Table2->Active() && Form3->Table3->Active());
        QCOMPARE(CurrentPermissionNo(), QStringLiteral("A"));
        QCOMPARE(BoxStates(), All(Qt::Checked));
        QCOMPARE(Form3->DBGrid2->currentIndex().row(), 0);
        QCOMPARE(Form3->Table1->DatabaseName(), shell->data->Path());
        // Activated again while open: rows and pending edits stay.
        ClickCell(Form3->DBGrid2, 1, 0);
        Form3->Table2->Edit();
        Form3->Table2->FieldByName("名称").SetAsString("改");
        Form1->Show();
        Form3->Show();
        QCOMPARE(CurrentPermissionNo(), QStringLiteral("B"));
        QCOMPARE(Form3->Table2->State(), TDataSetState::dsEdit);
        QCOMPARE(Form3->Table2->FieldByName("名称").AsString(), QStringLiteral("改"));
        QCOMPARE(shell->boxes.Count(), 0);
    }

    void missingTableLeavesTheLaterOnesClosed_data() {
        QTest::addColumn<int>("missing"); // 0: 权限, 1: 身份, 2: 人员
        QTest::newRow("permission table") << 0;
        QTest::newRow("identity table") << 1;
        QTest::newRow("personnel table") << 2;
    }
    void missingTableLeavesTheLaterOnesClosed() {
        QFETCH(int, missing);
        const QList<TableDef> defs = {PermissionTable(), IdentityTable(), PersonnelTable()};
        Form1->Table1->Close(); // the login window's table may not hold the file
        shell->data->RemoveTable(defs[missing]);
        Form3->Show();
        QVERIFY(Form3->isVisible());
        QCOMPARE(shell->boxes.Count(), 1);
        QCOMPARE(shell->boxes.Last().icon, QMessageBox::Critical);
        const QList<TTable *> tables = {Form3->Table1, Form3->Table2, Form3->Table3};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(tables[i]->Active(), i < missing);
        QCOMPARE(BoxStates(), missing == 0 ? All(Qt::Unchecked) : All(Qt::Checked));
        QCOMPARE(Form3->DBGrid2->model()->rowCount(), missing <= 1 ? 0 : 4);
        QCOMPARE(Form3->DBGrid1->model()->rowCount(), 0);
        // The next activation tries again.
        CreateTableFile(shell->data->Path(), defs[missing]);
        Form1->Show();
        Form3->Show();
        QCOMPARE(shell->boxes.Count(), 1);
        for (TTable *table : tables)
            QVERIFY(table->Active());
    }

    void identityClickFindsItsRow_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QList<Qt::CheckState>>("states");
        const auto C = Qt::Checked, U = Qt::Unchecked;
        QTest::newRow("B") << 1 << "B" << QList<Qt::CheckState>{C, U, C, U, C, U};
        QTest::newRow("c finds C") << 2 << "C" << All(U);
        QTest::newRow("A") << 0 << "A" << All(C);
    }
    void identityClickFindsItsRow() {
        QFETCH(int, row);
        QFETCH(QString, number);
        QFETCH(QList<Qt::CheckState>, states);
        Form3->Show();
        if (row == 0)
            ClickCell(Form3->DBGrid2, 1, 0); // away first, so that the click moves
        ClickCell(Form3->DBGrid2, row, 1);
        QCOMPARE(CurrentPermissionNo(), number);
        QCOMPARE(BoxStates(), states);
        QCOMPARE(Permissions().size(), 3); // nothing created
        QVERIFY(Viewing());
    }

    void identityClickCreatesAMissingRowAtOnce() {
        Form3->Show();
        ClickCell(Form3->DBGrid2, 3, 0); // D
        QCOMPARE(Permissions().size(), 4);
        QCOMPARE(Permissions().last(), (QVariantList{"D", {}, {}, {}, {}, {}, {}}));
        QCOMPARE(CurrentPermissionNo(), QStringLiteral("D"));
        QCOMPARE(Form3->Table1->State(), TDataSetState::dsBrowse);
        QCOMPARE(BoxStates(), All(Qt::PartiallyChecked));
        QVERIFY(Viewing());
        // Clicked again: found now, not created twice.
        ClickCell(Form3->DBGrid2, 3, 1);
        QCOMPARE(Permissions().size(), 4);
    }

    // The label beside "权限" names the row whose flags the boxes show: the one found
    // (C for the identity c), the one just created, none once the window has closed.
    void labelNamesTheRowTheBoxesShow() {
        const auto said = [] { return Form3->Label2->text(); };
        Form3->Show();
        QCOMPARE(said(), QStringLiteral("权限编号：A"));
        ClickCell(Form3->DBGrid2, 1, 0);
        QCOMPARE(said(), QStringLiteral("权限编号：B"));
        ClickCell(Form3->DBGrid2, 2, 0);
        QCOMPARE(said(), QStringLiteral("权限编号：C"));
        ClickCell(Form3->DBGrid2, 3, 0);
        QCOMPARE(said(), QStringLiteral("权限编号：D"));
        Form3->Close();
        QCOMPARE(said(), TForm3::PermissionNoCaption);
    }

    void clickOnTheCurrentCellDoesNoLookup() {
        Form3->Show();
        ClickCell(Form3->DBGrid2, 1, 0);
        QCOMPARE(CurrentPermissionNo(), QStringLiteral("B"));
        Form3->Table1->MoveTo(2);        // the boxes elsewhere
        ClickCell(Form3->DBGrid2, 1, 0); // the current cell: opens the editor instead
        QVERIFY(Form3->DBGrid2->Editor());
        QCOMPARE(CurrentPermissionNo(), QStringLiteral("C"));
        QTest::keyClick(Form3->DBGrid2->Editor(), Qt::Key_Escape);
        ClickCell(Form3->DBGrid2, 1, 1); // another cell of the same row: looked up again
        QCOMPARE(CurrentPermissionNo(), QStringLiteral("B"));
        // Keyboard moves leave the boxes where they are.
        QTest::keyClick(Form3->DBGrid2, Qt::Key_Down);
        QCOMPARE(Form3->Table2->FieldByName("编号").AsString(), QStringLiteral("c"));
        QCOMPARE(CurrentPermissionNo(), QStringLiteral("B"));
    }

    void numberReadIsWhatTheClickedRowHoldsNow() {
        Form3->Show();
        // A new identity not yet stored: its number is read, and its permission row stays
        // when the new identity is dropped.
        ClickCell(Form3->DBGrid2, 3, 0);
        QTest::keyClick(Form3->DBGrid2, Qt::Key_Down); // appends a blank identity
        QTest::sendKeyEvent(QTest::Click, Form3->DBGrid2, Qt::Key_unknown, "E", {});
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ClickCell(Form3->DBGrid2, 4, 1);
        QCOMPARE(CurrentPermissionNo(), QStringLiteral("E"));
        QCOMPARE(Form3->Table2->State(), TDataSetState::dsInsert);
        QTest::keyClick(Form3->DBGrid2, Qt::Key_Escape);
        QCOMPARE(shell->data->Rows(IdentityTable()).size(), 4);
        QCOMPARE(Permissions().last().value(0).toString(), QStringLiteral("E"));
    }

    void boxesTakeInputOnlyWhileModifying() {
        Form3->Show();
        Click(Form3->DBCheckBox1);
        QCOMPARE(Form3->DBCheckBox1->checkState(), Qt::Checked);
        QCOMPARE(Form3->Table1->State(), TDataSetState::dsBrowse);
        Click(Form3->BitBtn1);
        QVERIFY(Modifying());
        Click(Form3->DBCheckBox1);
        QCOMPARE(Form3->DBCheckBox1->checkState(), Qt::Unchecked);
        QCOMPARE(Form3->Table1->State(), TDataSetState::dsEdit); // "修改" alone did not edit
    }

    void saveStoresAndCancelDrops_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QVariant>("stored"); // 人事档案 of A afterwards
        QTest::newRow("保存") << "保存" << QVariant(0);
        QTest::newRow("取消") << "取消" << QVariant(1);
    }
    void saveStoresAndCancelDrops() {
        QFETCH(QString, button);
        QFETCH(QVariant, stored);
        Form3->Show();
        Click(Form3->BitBtn1);
        Click(Form3->DBCheckBox1);
        Click(button == "保存" ? Form3->BitBtn2 : Form3->BitBtn3);
        QVERIFY(Viewing());
        QCOMPARE(shell->boxes.Count(), 0);
        QCOMPARE(Permissions()[0].value(1), stored);
        QCOMPARE(Form3->Table1->State(), TDataSetState::dsBrowse);
        QCOMPARE(Form3->DBCheckBox1->checkState(), stored.toInt() ? Qt::Checked : Qt::Unchecked);
        QCOMPARE(CurrentPermissionNo(), QStringLiteral("A"));
    }

    void saveWithoutAChangeFailsAndKeepsModifying() {
        Form3->Show();
        Click(Form3->BitBtn1);
        Click(Form3->BitBtn2);
        QCOMPARE(shell->boxes.Texts(), QStringList{"Table1: 数据集不在修改或插入模式."});
        QVERIFY(Modifying());
        Click(Form3->BitBtn3);
        QVERIFY(Viewing());
        QCOMPARE(shell->boxes.Count(), 1);
    }

    void clickOnAnotherIdentityStoresTheChangesFirst() {
        Form3->Show();
        Click(Form3->BitBtn1);
        Click(Form3->DBCheckBox3); // 工资管理 of A: True → False
        ClickCell(Form3->DBGrid2, 1, 0);
        QCOMPARE(Permissions()[0].value(3), QVariant(0));
        QCOMPARE(CurrentPermissionNo(), QStringLiteral("B"));
        QVERIFY(Modifying());
        // "取消" no longer takes it back; "保存" right after has nothing to store.
        Click(Form3->BitBtn2);
        QCOMPARE(shell->boxes.Texts(), QStringList{"Table1: 数据集不在修改或插入模式."});
        Click(Form3->BitBtn3);
        QCOMPARE(Permissions()[0].value(3), QVariant(0));
    }

    void emptyPermissionTableStartsARowWithoutNumber() {
        shell->data->Exec("权限.db", "DELETE FROM 权限");
        Form3->Show();
        QCOMPARE(BoxStates(), All(Qt::PartiallyChecked));
        Click(Form3->BitBtn1);
        Click(Form3->DBCheckBox1);
        Click(Form3->BitBtn2);
        QCOMPARE(Permissions().size(), 1);
        QCOMPARE(Permissions()[0].value(0).toString(), QString()); // no number: reads empty
        QCOMPARE(Permissions()[0].mid(1), (QVariantList{1, {}, {}, {}, {}, {}}));
        QVERIFY(Viewing());
    }

    void closingDropsUnsavedChangesAndKeepsTheState() {
        Form3->Show();
        ClickCell(Form3->DBGrid2, 1, 0); // B
        Click(Form3->BitBtn1);
        Click(Form3->DBCheckBox1);
        Form3->Close();
        QVERIFY(!Form3->isVisible());
        QVERIFY(!Form3->Table1->Active() && !Form3->Table2->Active() && !Form3->Table3->Active());
        QCOMPARE(Permissions()[1].value(1), QVariant(1));
        Form3->Show();
        QVERIFY(Modifying());
        QCOMPARE(CurrentPermissionNo(), QStringLiteral("A")); // the first row again
        QCOMPARE(BoxStates(), All(Qt::Checked));
        QCOMPARE(Form3->Table1->State(), TDataSetState::dsBrowse);
        Click(Form3->BitBtn2);
        QCOMPARE(shell->boxes.Texts(), QStringList{"Table1: 数据集不在修改或插入模式."});
    }

    void closingAppliesTheFlagsToTheMainWindowAtOnce_data() {
        QTest::addColumn<bool>("bySignOut");
        QTest::newRow("closed") << false;
        QTest::newRow("signing out closes it") << true;
    }
    void closingAppliesTheFlagsToTheMainWindowAtOnce() {
        QFETCH(bool, bySignOut);
        Shell::SignIn("001", ""); // identity A: every flag True
        QVERIFY(Form2->isVisible());
        QVERIFY(Form2->GroupTitle(1)->isVisible());
        Form2->N3->trigger();
        QVERIFY(Form3->isVisible());
        ClickCell(Form3->DBGrid2, 0, 1); // A, on its name: its number cell is current
        QCOMPARE(CurrentPermissionNo(), QStringLiteral("A"));
        Click(Form3->BitBtn1);
        Click(Form3->DBCheckBox1);
        Click(Form3->BitBtn2);
        QVERIFY(Form2->GroupTitle(1)->isVisible()); // not before the window closes
        if (bySignOut)
            Form2->Close(); // the sign-out closes the permission window first
        else
            Form3->Close();
        QVERIFY(!Form3->isVisible());
        QVERIFY(!Form2->GroupTitle(1)->isVisible());
        QCOMPARE(shell->boxes.Count(), 0);
    }

    void failedMainWindowStepLeavesTheWindowOpenWithTablesClosed() {
        Form3->Show();
        Form2->Table1->Close();
        Form1->Table1->Close();
        shell->data->RemoveTable(PermissionTable()); // Form3's Table1 has it open still
        Form3->Close();
        QCOMPARE(shell->boxes.Count(), 1);
        QVERIFY(Form3->isVisible());
        QVERIFY(!Form3->Table1->Active() && !Form3->Table2->Active() && !Form3->Table3->Active());
    }

    // Ctrl+Delete in the operators' grid deletes through the account book, after the
    // grid's own question: the signed-in operator's row and the last one whose identity may
    // enter 系统维护 are refused with 工号管理's texts and stay.
    void operatorsGridDeleteKeepsTheAccountRules_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("signedIn");
        QTest::addColumn<QString>("refusal"); // empty: deleted
        QTest::addColumn<QStringList>("left");
        QTest::newRow("own row") << 1 << "002"
                                 << "不能删除自己的工号!" << QStringList{"001", "002"};
        QTest::newRow("the last who may enter 系统维护")
            << 0 << "002"
            << "至少要保留一个能进入系统维护的工号!" << QStringList{"001", "002"};
        QTest::newRow("another operator") << 1 << "001"
                                          << "" << QStringList{"001"};
    }
    void operatorsGridDeleteKeepsTheAccountRules() {
        QFETCH(int, row);
        QFETCH(QString, signedIn);
        QFETCH(QString, refusal);
        QFETCH(QStringList, left);
        Form1->UserJobNo = signedIn;
        const auto signOut = qScopeGuard([] { Form1->UserJobNo.clear(); });
        Form3->Show();
        ClickCell(Form3->DBGrid1, row, 0);
        shell->boxes.AnswerWith("确定");
        Form3->DBGrid1->setFocus();
        QTest::keyClick(Form3->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
        QStringList expected{"删除当前记录吗?"};
        if (!refusal.isEmpty())
            expected << refusal;
        QCOMPARE(shell->boxes.Texts(), expected);
        QStringList numbers;
        for (const QVariantList &person : shell->data->Rows(PersonnelTable()))
            numbers << person.value(0).toString();
        QCOMPARE(numbers, left);
        QCOMPARE(Form3->Table3->RecordCount(), left.size());
    }

    // A 保存 that would leave no operator able to enter 系统维护 is refused as a refused Post
    // is: the message, the row keeping its change, the window still modifying. Once another
    // operator may enter, the same change is stored.
    void saveKeepsSomeoneAbleToMaintain() {
        TDBCheckBox *maintenance = nullptr;
        for (TDBCheckBox *box : FlagBoxes())
            if (box->DataField() == QStringLiteral("系统维护"))
                maintenance = box;
        QVERIFY(maintenance != nullptr);
        Form3->Show();
        Click(Form3->BitBtn1);
        Click(maintenance); // A: True → False; 001 is the only operator who may enter
        Click(Form3->BitBtn2);
        QCOMPARE(shell->boxes.Texts(), QStringList{"至少要保留一个能进入系统维护的工号!"});
        QVERIFY(Modifying());
        QCOMPARE(Form3->Table1->State(), TDataSetState::dsEdit);
        QCOMPARE(maintenance->checkState(), Qt::Unchecked);
        QCOMPARE(Permissions()[0].value(4), QVariant(1));

        shell->data->AddPermission("E", {"False", "False", "False", "True", "False", "False"});
        shell->data->AddOperator("003", "", "王五", "e", "副管理员");
        Click(Form3->BitBtn2);
        QCOMPARE(shell->boxes.Count(), 1);
        QVERIFY(Viewing());
        QCOMPARE(Permissions()[0].value(4), QVariant(0));
    }

    void deletedOperatorIsGoneForTheLogin() {
        Form3->Show();
        ClickCell(Form3->DBGrid1, 1, 0); // 002
        shell->boxes.AnswerWith("确定");
        Form3->DBGrid1->setFocus();
        QTest::keyClick(Form3->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(shell->boxes.Last().text, QStringLiteral("删除当前记录吗?"));
        const auto rows = shell->data->Rows(PersonnelTable());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(0).toString(), QStringLiteral("001"));
        // The login window's table stayed open all along; its next lookup does not find it.
        QVERIFY(Form1->Table1->Active());
        Form1->Show();
        shell->boxes.AnswerWith(QString());
        Shell::Enter(Form1->Edit1, "002");
        QCOMPARE(shell->boxes.Last().text, QStringLiteral("无此工号!"));
    }
};

QTEST_MAIN(PermissionsTest)
#include "test_permissions.moc"
