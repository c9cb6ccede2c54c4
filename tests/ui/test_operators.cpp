// 工号管理 in the program's shell: its design, opening only with 系统维护 and closing at
// the sign-out, the grid with each account's state, every action with its refusals, a
// personnel table without the account state, store errors, and other workstations'
// changes.
#include "OperatorsFixture.h"

#include "ImmutableFile.h"
#include "Look.h"
#include "Password.h"
#include "SignInLimit.h"
#include "StatusPanels.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QtTest>
#include <ctime>

namespace {
const QString kAdminPassword = QStringLiteral("pw-admin-7");

QPushButton *Button(const QString &caption) {
    for (QPushButton *button : OperatorsForm->findChildren<QPushButton *>())
        if (button->text() == caption)
            return button;
    qFatal("no button %s", qPrintable(caption));
}

// The controls Tab visits, from `from` on.
QWidget *NextTabStop(QWidget *from) {
    QWidget *next = from->nextInFocusChain();
    while (next != from && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

QVariantList PersonnelRow(const TempDataDir &data, const QString &jobNo) {
    const auto rows = data.Rows(PersonnelLayout(true),
                                QStringLiteral("SELECT * FROM 人员 WHERE 编号 = ?"), {jobNo});
    return rows.isEmpty() ? QVariantList() : rows.first();
}

// The one-time password an information box showed, "初始口令：…".
QString ShownPassword(const RecordedMessageBox &box) {
    const QString prefix = QStringLiteral("初始口令：");
    return box.text.startsWith(prefix) ? box.text.mid(prefix.size()) : QString();
}
} // namespace

class OperatorsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Shell> shell;

    TempDataDir &Data() { return *shell->data; }
    int PersonnelCount() { return int(Data().Rows(PersonnelTable()).size()); }

    // Identities A1 (系统维护 True), B1 (系统维护 False) and C1 (no permission row); the
    // administrator 李明 (admin, A1) and two operators of B1, one of them without a
    // password.
    void AddRows(bool withState) {
        // The login window's table holds the file that goes.
        Form1->Table1->Close();
        UsePersonnelLayout(Data(), withState);
        Form1->FormActivate(Form1);
        Data().AddIdentity("A1", "系统管理员");
        Data().AddIdentity("B1", "操作员");
        Data().AddIdentity("C1", "访客");
        Data().AddPermission("A1", {"True", "True", "True", "True", "True", "True"});
        Data().AddPermission("B1", {"True", "True", "True", "False", "True", "True"});
        Data().AddOperator("admin", kAdminPassword, "李明", "A1", "系统管理员");
        Data().AddOperator("clerk", "pw-clerk-7", "王芳", "B1", "操作员");
        Data().AddOperator("guest", "", "赵六", "B1", "操作员");
    }

    void SetState(const QString &jobNo, const QString &column, const QVariant &value) {
        Data().Exec("人员.db",
                    QStringLiteral("UPDATE 人员 SET \"%1\" = ? WHERE 编号 = ?").arg(column),
                    {value, jobNo});
    }

    // Signed in as the administrator, 工号管理 opened from the menu.
    void Open() {
        Shell::SignIn("admin", kAdminPassword);
        QVERIFY2(Form2->isVisible(), qPrintable(shell->boxes.Texts().join(" / ")));
        Form2->N15->trigger();
        QVERIFY(OperatorsForm && OperatorsForm->isVisible());
    }

    void GoTo(const QString &jobNo) {
        QVERIFY(OperatorsForm->Table1->Locate(Col::JobNo, jobNo, loCaseInsensitive));
    }

private slots:
    void initTestCase() {
        qputenv("TZ", "CST-8"); // UTC+8, for the times the grid shows
        tzset();
        shell = std::make_unique<Shell>();
    }
    void cleanupTestCase() { shell.reset(); }
    void init() {
        // The window may be open on the previous test's directory.
        if (OperatorsForm) {
            OperatorsForm->Hide();
            OperatorsForm->Table1->Close();
        }
        shell->Reset();
        AddRows(true);
    }

    // Not made before the menu entry is first used, and made once.
    void madeWhenFirstNeeded() {
        QVERIFY(!OperatorsForm);
        Open();
        TOperatorsForm *window = OperatorsForm;
        QVERIFY(Application->Forms().contains(window));
        OperatorsForm->Close();
        Form2->N15->trigger();
        QCOMPARE(OperatorsForm.data(), window);
    }

    void designPlacesAndCaptions_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("place");
        QTest::newRow("Label1") << "Label1"
                                << "工号管理" << QRect(224, 20, 144, 35);
        QTest::newRow("GroupBox1") << "GroupBox1"
                                   << "操作人员信息" << QRect(11, 69, 458, 266);
        QTest::newRow("DBGrid1") << "DBGrid1"
                                 << "" << QRect(9, 19, 440, 237);
        QTest::newRow("AddButton") << "AddButton"
                                   << "新增" << QRect(480, 69, 89, 30);
        QTest::newRow("ChangeButton") << "ChangeButton"
                                      << "修改" << QRect(480, 116, 89, 30);
        QTest::newRow("ResetButton") << "ResetButton"
                                     << "重设口令" << QRect(480, 163, 89, 30);
        QTest::newRow("UnlockButton") << "UnlockButton"
                                      << "解锁" << QRect(480, 210, 89, 30);
        QTest::newRow("DeleteButton") << "DeleteButton"
                                      << "删除" << QRect(480, 257, 89, 30);
        QTest::newRow("CloseButton") << "CloseButton"
                                     << "关闭" << QRect(480, 305, 89, 30);
    }
    void designPlacesAndCaptions() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QRect, place);
        Open();
        auto *control = OperatorsForm->findChild<QWidget *>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), place);
        QString text;
        if (auto *button = qobject_cast<QPushButton *>(control))
            text = button->text();
        else if (auto *box = qobject_cast<QGroupBox *>(control))
            text = box->title();
        else if (auto *label = qobject_cast<QLabel *>(control))
            text = label->text();
        QCOMPARE(text, caption);
    }

    // The permission window's look: its colour, fonts and title font; every control named.
    void designLooksLikeThePermissionWindow() {
        Open();
        TOperatorsForm *w = OperatorsForm;
        QCOMPARE(w->windowTitle(), QStringLiteral("工号管理"));
        QCOMPARE(w->Client()->palette().color(QPalette::Window),
                 Form3->Client()->palette().color(QPalette::Window));
        QCOMPARE(w->font().family(), Form3->font().family());
        QCOMPARE(w->font().pixelSize(), Form3->font().pixelSize());
        QCOMPARE(w->Label1->font().family(), Form3->Label1->font().family());
        QCOMPARE(w->Label1->font().pixelSize(), Form3->Label1->font().pixelSize());
        QCOMPARE(w->Label1->font().family(), FaceForDesignName(QStringLiteral("隶书")));
        for (QWidget *control : w->Client()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            QVERIFY2(!control->objectName().isEmpty(),
                     qPrintable(control->metaObject()->className()));
        QVERIFY(!w->DBGrid1->objectName().isEmpty());
        QCOMPARE(w->DBGrid1->accessibleName(), QStringLiteral("操作人员信息"));
        const QList<QWidget *> order = {w->DBGrid1,     w->AddButton,    w->ChangeButton,
                                        w->ResetButton, w->UnlockButton, w->DeleteButton,
                                        w->CloseButton, w->DBGrid1};
        for (int i = 0; i + 1 < order.size(); ++i)
            QCOMPARE(NextTabStop(order[i]), order[i + 1]);
    }

    // Five read-only columns on a read-only table: nothing typed into the grid is stored.
    void gridColumnsAreReadOnly() {
        Open();
        TDBGrid *grid = OperatorsForm->DBGrid1;
        const QStringList titles = {"编号", "姓名", "密级名称", "状态", "最近登录"};
        QCOMPARE(grid->model()->columnCount(), titles.size());
        for (int c = 0; c < titles.size(); ++c) {
            QCOMPARE(grid->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
            QVERIFY(grid->Model()->ColumnReadOnly(c));
        }
        QVERIFY(!OperatorsForm->Table1->CanModify());
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Insert);
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        QTest::keyClicks(grid, "x");
        QCOMPARE(OperatorsForm->Table1->State(), TDataSetState::dsBrowse);
        QCOMPARE(PersonnelCount(), 3);
        QCOMPARE(shell->boxes.Count(), 0);
    }

    void opensOnlyWithSystemMaintenance_data() { AddMaintenanceAtClickCases(); }
    void opensOnlyWithSystemMaintenance() {
        QFETCH(QString, flag);
        QFETCH(bool, opens);
        Shell::SignIn("admin", kAdminPassword);
        QVERIFY(Form2->N15->isEnabled()); // the menu still shows what the sign-in read
        SetMaintenanceAtClick(Data(), flag);
        // Reached directly: a hidden main window's entries are disabled besides.
        Application->Guard([] { Form2->N15Click(Form2->N15); });
        QCOMPARE(OperatorsForm && OperatorsForm->isVisible(), opens);
        QCOMPARE(shell->boxes.Count(), 0);
    }

    void signingOutClosesIt() {
        Open();
        QVERIFY(OperatorsForm->Table1->Active());
        Form2->Close(); // the sign-out
        QVERIFY(Form1->isVisible());
        QVERIFY(!OperatorsForm->isVisible());
        QVERIFY(!OperatorsForm->Table1->Active());
        QCOMPARE(shell->boxes.Count(), 0);
    }

    void closeButtonCloses() {
        Open();
        OperatorsForm->CloseButton->click();
        QVERIFY(!OperatorsForm->isVisible());
        QVERIFY(!OperatorsForm->Table1->Active());
        QVERIFY(Form2->isVisible());
    }

    // Each row's state as the grid shows it, with the last sign-in in local time.
    void gridShowsEachAccountsState() {
        const QString soon =
            QDateTime::currentDateTimeUtc().addSecs(600).toString(Qt::ISODateWithMs);
        Data().AddOperator("locked", "pw", "甲", "B1", "操作员");
        Data().AddOperator("waiting", "pw", "乙", "B1", "操作员");
        Data().AddOperator("new", "pw", "丙", "B1", "操作员");
        SetState("locked", Col::Failures, SignInLimit::LockFailures);
        SetState("waiting", Col::Failures, SignInLimit::FreeFailures);
        SetState("waiting", Col::WaitUntil, soon);
        SetState("new", Col::MustChange, 1);
        SetState("clerk", Col::LastSignIn, "2026-12-17T15:32:36.123Z");
        Open();
        // The sign-in recorded its own time; a fixed one instead, read when the window
        // becomes active again.
        SetState("admin", Col::LastSignIn, "2026-01-01T00:00:00.000Z");
        Form2->Show();
        OperatorsForm->Show();
        QCOMPARE(GridRows(), (QStringList{"admin|李明|系统管理员|正常|2026-01-01 08:00",
                                          "clerk|王芳|操作员|正常|2026-12-17 23:32",
                                          "guest|赵六|操作员|无口令|", "locked|甲|操作员|已锁定|",
                                          "waiting|乙|操作员|已锁定|", "new|丙|操作员|须改口令|"}));
    }

    void addStoresTheOperatorAndShowsItsPasswordOnce() {
        Open();
        QString caption;
        QStringList choices;
        const bool shown = WithDialog(OperatorsForm->AddButton, [&](TOperatorDialog *dialog) {
            caption = dialog->windowTitle();
            for (int i = 0; i < dialog->ComboBox1->count(); ++i)
                choices << dialog->ComboBox1->itemText(i);
            QVERIFY(dialog->Edit1->text().isEmpty() && !dialog->Edit1->isReadOnly());
            Fill(dialog, "zhang01", "张三", "B1");
            dialog->Button1->click();
            QVERIFY(!dialog->isVisible());
        });
        QVERIFY(shown);
        QCOMPARE(caption, QStringLiteral("新增操作员"));
        QCOMPARE(choices, (QStringList{"A1 系统管理员", "B1 操作员", "C1 访客"}));
        QCOMPARE(shell->boxes.Count(), 1);
        QCOMPARE(shell->boxes.Last().icon, QMessageBox::NoIcon);
        const QString password = ShownPassword(shell->boxes.Last());
        QCOMPARE(password.size(), 12);
        const QVariantList row = PersonnelRow(Data(), "zhang01");
        QCOMPARE(row.mid(2, 3), (QVariantList{"张三", "B1", "操作员"}));
        QVERIFY(VerifyPassword(row.value(1).toString(), password));
        QCOMPARE(row.value(5), QVariant(1)); // must choose a password at the first sign-in
        // The grid shows it, on its row.
        QCOMPARE(CurrentJobNo(), QStringLiteral("zhang01"));
        QCOMPARE(GridRows().last(), QStringLiteral("zhang01|张三|操作员|须改口令|"));
    }

    void addRefusalsKeepTheDialog_data() {
        QTest::addColumn<QString>("jobNo");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("job number exists, letter case ignored") << "ADMIN"
                                                                << "新人"
                                                                << "工号已存在!";
        QTest::newRow("no job number") << ""
                                       << "新人"
                                       << "工号不能为空!";
        QTest::newRow("name too long")
            << "n1" << QString(11, QChar(0x540D)) << "姓名太长，最多 20 个字节!";
        QTest::newRow("control character") << "n2"
                                           << "新\x1b人"
                                           << "姓名含有不能保存的字符!";
        QTest::newRow("a character outside GBK") << "n3"
                                                 << "新\u20ac\U00020000"
                                                 << "姓名含有 GBK 以外的字符!";
    }
    void addRefusalsKeepTheDialog() {
        QFETCH(QString, jobNo);
        QFETCH(QString, name);
        QFETCH(QString, message);
        Open();
        QStringList kept;
        WithDialog(OperatorsForm->AddButton, [&](TOperatorDialog *dialog) {
            Fill(dialog, jobNo, name, "C1");
            dialog->Button1->click();
            QVERIFY(dialog->isVisible());
            kept = {dialog->Edit1->text(), dialog->Edit2->text(), dialog->ComboBox1->currentText()};
        });
        QCOMPARE(shell->boxes.Texts(), QStringList{message});
        QCOMPARE(kept, (QStringList{jobNo, name, "C1 访客"}));
        QCOMPARE(PersonnelCount(), 3);
    }

    // "新增" offers no identity ready-made, and stores nothing until one is chosen.
    void addWaitsForTheClerksIdentity() {
        Open();
        int offered = 0;
        QStringList kept;
        WithDialog(OperatorsForm->AddButton, [&](TOperatorDialog *dialog) {
            offered = dialog->ComboBox1->count();
            QCOMPARE(dialog->ComboBox1->currentIndex(), -1);
            QVERIFY(dialog->ComboBox1->currentText().isEmpty());
            Fill(dialog, "n1", "新人", "none of them");
            dialog->Button1->click();
            QVERIFY(dialog->isVisible());
            kept = {dialog->Edit1->text(), dialog->Edit2->text()};
        });
        QCOMPARE(offered, 3);
        QCOMPARE(shell->boxes.Texts(), QStringList{TOperatorDialog::NoIdentityChosen});
        QCOMPARE(kept, (QStringList{"n1", "新人"}));
        QCOMPARE(PersonnelCount(), 3);
    }

    void addWithoutIdentitiesSaysSo() {
        Data().Exec("身份.db", "DELETE FROM 身份");
        Open();
        QVERIFY(!WithDialog(OperatorsForm->AddButton, [](TOperatorDialog *) {}));
        QCOMPARE(shell->boxes.Texts(), QStringList{TOperatorsForm::NoIdentities});
        QCOMPARE(PersonnelCount(), 3);
    }

    void cancelStoresNothing() {
        Open();
        WithDialog(OperatorsForm->AddButton, [](TOperatorDialog *dialog) {
            Fill(dialog, "n1", "新人", "B1");
            QTest::keyClick(dialog->Edit2, Qt::Key_Escape);
            QVERIFY(!dialog->isVisible());
        });
        QCOMPARE(PersonnelCount(), 3);
        QCOMPARE(shell->boxes.Count(), 0);
    }

    // A personnel file nobody may write: the error box, nothing stored, and the dialog
    // keeps what was typed for another try.
    void storeErrorKeepsTheDialog() {
        Open();
        ImmutableFile immutable(Data().FilePath("人员.db"));
        if (!immutable.IsSet())
            QSKIP("chattr +i is not available here");
        QStringList kept;
        WithDialog(OperatorsForm->AddButton, [&](TOperatorDialog *dialog) {
            Fill(dialog, "n1", "新人", "B1");
            dialog->Button1->click();
            QVERIFY(dialog->isVisible());
            kept = {dialog->Edit1->text(), dialog->Edit2->text()};
        });
        QCOMPARE(shell->boxes.Count(), 1);
        QCOMPARE(shell->boxes.Last().icon, QMessageBox::Critical);
        QCOMPARE(kept, (QStringList{"n1", "新人"}));
        QCOMPARE(PersonnelCount(), 3);
    }

    void changeStoresNameAndIdentity() {
        Open();
        GoTo("clerk");
        QStringList shown;
        WithDialog(OperatorsForm->ChangeButton, [&](TOperatorDialog *dialog) {
            shown = {dialog->windowTitle(), dialog->Edit1->text(), dialog->Edit2->text(),
                     dialog->ComboBox1->currentText()};
            QVERIFY(dialog->Edit1->isReadOnly());
            Fill(dialog, {}, "王芳芳", "C1");
            dialog->Button1->click();
        });
        QCOMPARE(shown, (QStringList{"修改操作员", "clerk", "王芳", "B1 操作员"}));
        QCOMPARE(PersonnelRow(Data(), "clerk").mid(2, 3), (QVariantList{"王芳芳", "C1", "访客"}));
        QCOMPARE(CurrentJobNo(), QStringLiteral("clerk"));
        QCOMPARE(shell->boxes.Count(), 0);
        QCOMPARE(Form1->UserName, QStringLiteral("李明")); // another operator's row
    }

    // The only operator who may enter 系统维护 cannot be moved to an identity without it.
    void changeOfTheLastAdministratorIsRefused() {
        Open();
        GoTo("admin");
        QString kept;
        WithDialog(OperatorsForm->ChangeButton, [&](TOperatorDialog *dialog) {
            Fill(dialog, {}, "李明", "B1");
            dialog->Button1->click();
            QVERIFY(dialog->isVisible());
            kept = dialog->ComboBox1->currentText();
        });
        QCOMPARE(shell->boxes.Texts(), QStringList{"至少要保留一个能进入系统维护的工号!"});
        QCOMPARE(kept, QStringLiteral("B1 操作员"));
        QCOMPARE(PersonnelRow(Data(), "admin").value(3), QVariant("A1"));
    }

    // Changing one's own row: the main window shows the new name and identity at once;
    // losing 系统维护 by it closes this window.
    void changeOfOwnRowReachesTheMainWindow() {
        Data().AddOperator("boss", "pw", "周七", "A1", "系统管理员");
        Open();
        GoTo("admin");
        WithDialog(OperatorsForm->ChangeButton, [&](TOperatorDialog *dialog) {
            Fill(dialog, {}, "李明明", "B1");
            dialog->Button1->click();
        });
        QCOMPARE(PersonnelRow(Data(), "admin").mid(2, 3), (QVariantList{"李明明", "B1", "操作员"}));
        QCOMPARE(Form1->UserName, QStringLiteral("李明明"));
        QCOMPARE(Form2->StatusBar1->PanelText(2), QStringLiteral("用户身份：操作员"));
        QVERIFY(!Form2->GroupTitle(4)->isVisible()); // 系统维护 hidden
        QCOMPARE(shell->boxes.Texts(), QStringList{TOperatorsForm::RightLost});
        QVERIFY(!OperatorsForm->isVisible());
    }

    // An identity the table no longer has stays the row's choice, so that changing only
    // the name keeps it.
    void changeKeepsAnIdentityTheTableLacks() {
        Data().AddOperator("old", "pw", "旧人", "Z9", "旧身份");
        Open();
        GoTo("old");
        QStringList choices;
        WithDialog(OperatorsForm->ChangeButton, [&](TOperatorDialog *dialog) {
            choices << dialog->ComboBox1->currentText()
                    << QString::number(dialog->ComboBox1->count());
            dialog->Edit2->setText("旧人甲");
            dialog->Button1->click();
        });
        QCOMPARE(choices, (QStringList{"Z9 旧身份", "4"}));
        QCOMPARE(PersonnelRow(Data(), "old").mid(2, 3), (QVariantList{"旧人甲", "Z9", "旧身份"}));
    }

    void resetAsksFirst_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("是") << "是";
        QTest::newRow("否") << "否";
    }
    void resetAsksFirst() {
        QFETCH(QString, answer);
        SetState("clerk", Col::Failures, 7);
        Open();
        GoTo("clerk");
        const QVariantList before = PersonnelRow(Data(), "clerk");
        shell->boxes.AnswerNextWith(answer);
        OperatorsForm->ResetButton->click();
        const RecordedMessageBox question = shell->boxes.Boxes().first();
        QCOMPARE(question.text, QStringLiteral("重设工号 clerk 的口令吗?"));
        QCOMPARE(question.buttons, (QStringList{"是", "否"}));
        const QVariantList after = PersonnelRow(Data(), "clerk");
        if (answer == "否") {
            QCOMPARE(shell->boxes.Count(), 1);
            QCOMPARE(after, before);
            return;
        }
        QCOMPARE(shell->boxes.Count(), 2);
        const QString password = ShownPassword(shell->boxes.Last());
        QVERIFY(VerifyPassword(after.value(1).toString(), password));
        QVERIFY(!VerifyPassword(after.value(1).toString(), "pw-clerk-7"));
        QCOMPARE(after.value(5), QVariant(1));
        QCOMPARE(after.value(6), QVariant(0));
        QCOMPARE(CurrentJobNo(), QStringLiteral("clerk"));
        QCOMPARE(GridRows()[1], QStringLiteral("clerk|王芳|操作员|须改口令|"));
    }

    void unlockClearsTheLock() {
        SetState("clerk", Col::Failures, SignInLimit::LockFailures);
        SetState("clerk", Col::WaitUntil, "2099-01-01T00:00:00.000Z");
        Open();
        QCOMPARE(GridRows()[1], QStringLiteral("clerk|王芳|操作员|已锁定|"));
        GoTo("clerk");
        OperatorsForm->UnlockButton->click();
        QCOMPARE(PersonnelRow(Data(), "clerk").mid(6, 2), (QVariantList{0, QVariant()}));
        QCOMPARE(GridRows()[1], QStringLiteral("clerk|王芳|操作员|正常|"));
        QCOMPARE(shell->boxes.Count(), 0);
    }

    void deleteAsks_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("是") << "是" << QStringList{"admin", "guest"};
        QTest::newRow("否") << "否" << QStringList{"admin", "clerk", "guest"};
        QTest::newRow("the close box")
            << MessageBoxRecorder::CloseBox << QStringList{"admin", "clerk", "guest"};
    }
    void deleteAsks() {
        QFETCH(QString, answer);
        QFETCH(QStringList, left);
        Open();
        GoTo("clerk");
        shell->boxes.AnswerNextWith(answer);
        OperatorsForm->DeleteButton->click();
        QCOMPARE(shell->boxes.Texts(), QStringList{"删除工号 clerk 吗?"});
        QCOMPARE(shell->boxes.Last().buttons, (QStringList{"是", "否"}));
        QStringList stored;
        for (const QVariantList &row : Data().Rows(PersonnelTable()))
            stored << row.value(0).toString();
        QCOMPARE(stored, left);
        QCOMPARE(OperatorsForm->DBGrid1->model()->rowCount(), left.size());
        // The row after the deleted one is current; or the same one, kept.
        QCOMPARE(CurrentJobNo(), QString(answer == "是" ? "guest" : "clerk"));
    }

    // The book's refusals: one's own row, and the last operator who may enter 系统维护
    // (here since another workstation moved the signed-in operator to another identity).
    void deleteRefusals_data() {
        QTest::addColumn<QString>("jobNo");
        QTest::addColumn<QString>("message");
        QTest::newRow("own row, letter case ignored") << "admin"
                                                      << "不能删除自己的工号!";
        QTest::newRow("the last administrator") << "boss"
                                                << "至少要保留一个能进入系统维护的工号!";
    }
    void deleteRefusals() {
        QFETCH(QString, jobNo);
        QFETCH(QString, message);
        Data().AddOperator("boss", "pw", "周七", "A1", "系统管理员");
        Open();
        Data().Exec("人员.db",
                    "UPDATE 人员 SET 编号 = 'ADMIN', 密级编号 = 'B1' WHERE 编号 = 'admin'");
        OperatorsForm->Table1->Refresh();
        GoTo(jobNo);
        shell->boxes.AnswerWith("是");
        OperatorsForm->DeleteButton->click();
        QCOMPARE(shell->boxes.Texts(),
                 (QStringList{QStringLiteral("删除工号 %1 吗?").arg(CurrentJobNo()), message}));
        QCOMPARE(PersonnelCount(), 4);
        QVERIFY(OperatorsForm->isVisible());
    }

    // 系统维护 taken away after the window opened: the next action says so, does nothing
    // and closes the window.
    void actionAfterTheRightIsGone_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("新增") << "新增";
        QTest::newRow("修改") << "修改";
        QTest::newRow("重设口令") << "重设口令";
        QTest::newRow("解锁") << "解锁";
        QTest::newRow("删除") << "删除";
    }
    void actionAfterTheRightIsGone() {
        QFETCH(QString, button);
        Open();
        GoTo("clerk");
        const auto before = Data().Rows(PersonnelTable());
        Data().Exec("权限.db", "UPDATE 权限 SET 系统维护 = 0 WHERE 权限编号 = 'A1'");
        shell->boxes.AnswerWith("是");
        QVERIFY(!WithDialog(Button(button), [](TOperatorDialog *) {}));
        QCOMPARE(shell->boxes.Texts(), QStringList{TOperatorsForm::RightLost});
        QVERIFY(!OperatorsForm->isVisible());
        QCOMPARE(Data().Rows(PersonnelTable()), before);
    }

    // The right taken away while the dialog was open: nothing is stored.
    void rightGoneWhileTheDialogIsOpen() {
        Open();
        WithDialog(OperatorsForm->AddButton, [&](TOperatorDialog *dialog) {
            Data().Exec("权限.db", "UPDATE 权限 SET 系统维护 = 0 WHERE 权限编号 = 'A1'");
            Fill(dialog, "n1", "新人", "B1");
            dialog->Button1->click();
            QVERIFY(!dialog->isVisible());
        });
        QCOMPARE(shell->boxes.Texts(), QStringList{TOperatorsForm::RightLost});
        QCOMPARE(PersonnelCount(), 3);
        QVERIFY(!OperatorsForm->isVisible());
    }

    void actionsWithoutOperatorsSaySo_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("修改") << "修改";
        QTest::newRow("重设口令") << "重设口令";
        QTest::newRow("解锁") << "解锁";
        QTest::newRow("删除") << "删除";
    }
    void actionsWithoutOperatorsSaySo() {
        QFETCH(QString, button);
        Open();
        Data().Exec("人员.db", "DELETE FROM 人员");
        OperatorsForm->Table1->Refresh();
        QCOMPARE(OperatorsForm->DBGrid1->model()->rowCount(), 0);
        QVERIFY(!WithDialog(Button(button), [](TOperatorDialog *) {}));
        QCOMPARE(shell->boxes.Texts(), QStringList{TOperatorsForm::NoOperator});
    }

    // Another workstation's changes show when the window becomes active again and after
    // an action; the current row stays where it still is.
    void followsOtherWorkstations() {
        Open();
        GoTo("guest");
        Data().Exec("人员.db", "DELETE FROM 人员 WHERE 编号 = 'clerk'");
        Data().AddOperator("later", "pw", "孙八", "B1", "操作员");
        Form2->Show();
        OperatorsForm->Show();
        QCOMPARE(GridRows().size(), 3);
        QCOMPARE(GridRows().last(), QStringLiteral("later|孙八|操作员|正常|"));
        QCOMPARE(CurrentJobNo(), QStringLiteral("guest"));
        // After an action, too: here one that is refused.
        SetState("later", Col::MustChange, 1);
        GoTo("admin");
        shell->boxes.AnswerWith("是");
        OperatorsForm->DeleteButton->click();
        QCOMPARE(GridRows().last(), QStringLiteral("later|孙八|操作员|须改口令|"));
        QCOMPARE(CurrentJobNo(), QStringLiteral("admin"));
    }

    // A personnel table of an earlier version: the window says once, at each opening,
    // what adds the state; "状态" follows "口令" alone; 解锁 is refused; the rest works.
    void withoutTheAccountState() {
        shell->Reset();
        AddRows(false);
        Open();
        QCOMPARE(shell->boxes.Count(), 1);
        QCOMPARE(shell->boxes.Last().icon, QMessageBox::NoIcon);
        QVERIFY(shell->boxes.Last().text.contains("renshi-admin upgrade"));
        QCOMPARE(GridRows(), (QStringList{"admin|李明|系统管理员|正常|", "clerk|王芳|操作员|正常|",
                                          "guest|赵六|操作员|无口令|"}));
        Form2->Show();
        OperatorsForm->Show(); // activated again: not said again
        QCOMPARE(shell->boxes.Count(), 1);
        GoTo("clerk");
        OperatorsForm->UnlockButton->click();
        QCOMPARE(shell->boxes.Last().text, TOperatorsForm::UnlockNeedsState);
        WithDialog(OperatorsForm->AddButton, [](TOperatorDialog *dialog) {
            Fill(dialog, "n1", "新人", "B1");
            dialog->Button1->click();
        });
        QVERIFY(!ShownPassword(shell->boxes.Last()).isEmpty());
        QCOMPARE(PersonnelRow(Data(), "n1").mid(0, 1), QVariantList{"n1"});
        QCOMPARE(GridRows().last(), QStringLiteral("n1|新人|操作员|正常|"));
        OperatorsForm->Close();
        shell->boxes.Clear();
        Form2->N15->trigger(); // opened again: said again
        QCOMPARE(shell->boxes.Count(), 1);
    }

    // A window whose opening failed shows the error, stays usable, and tries again.
    void failedOpeningTriesAgain() {
        Shell::SignIn("admin", kAdminPassword);
        QVERIFY(Form2->isVisible());
        Form1->Table1->Close();
        Data().WriteFile("人员.db",
                         "no table file at all, just text that is long enough to be read");
        Form2->N15->trigger();
        QVERIFY(OperatorsForm->isVisible());
        QCOMPARE(shell->boxes.Count(), 1);
        QCOMPARE(shell->boxes.Last().icon, QMessageBox::Critical);
        QCOMPARE(OperatorsForm->DBGrid1->model()->rowCount(), 0);
        UsePersonnelLayout(Data(), true);
        Data().AddOperator("admin", kAdminPassword, "李明", "A1", "系统管理员");
        shell->boxes.Clear();
        OperatorsForm->UnlockButton->click();
        QCOMPARE(OperatorsForm->DBGrid1->model()->rowCount(), 1);
        QCOMPARE(shell->boxes.Count(), 0);
    }
};

QTEST_MAIN(OperatorsTest)
#include "test_operators.moc"
