// The program on the earlier system's tables: started on them, it points the way; after
// renshi-admin import-legacy, an operator signs in with the old password in the real
// login window, chooses a new one, and sees the menu groups of the imported permission
// row.

#include "AdminRun.h"
#include "NewPassword.h"
#include "OldTables.h"
#include "ShellFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
extern "C" {
#include <paradox.h>
}

namespace {
int AdminExit(const QStringList &args, QString *out = nullptr) {
    AdminRunOptions options;
    options.mergeChannels = true; // list's errors go to stderr
    const AdminRun run = RunAdmin(args, options);
    if (out)
        *out = run.out;
    return run.exitCode;
}
} // namespace

class TestSignIn : public QObject {
    Q_OBJECT
    std::unique_ptr<Shell> shell;

private slots:
    void initTestCase() { shell = std::make_unique<Shell>(); }
    void cleanupTestCase() { shell.reset(); }
    void init() {
        shell->Reset();
        Form1->Table1->Close();
        for (const TableDef &def : AllTables())
            shell->data->RemoveTable(def);
    }

    void programPointsTheWayOnAnOldTable() {
        QTemporaryDir old;
        QVERIFY(WriteOldTables(old.path(), {{"A01", "pw", "张三", "A1", "系统管理员"}}));
        for (const TableDef &def : AllTables())
            QVERIFY(QFile::copy(QDir(old.path()).filePath(def.FileName()),
                                shell->data->FilePath(def.FileName())));
        Application->Guard([] { Form1->FormActivate(Form1); }); // as the event loop runs it
        QCOMPARE(shell->boxes.Count(), 1);
        const QString text = shell->boxes.Last().text;
        QVERIFY2(text.contains(QStringLiteral("是旧系统的数据表")) &&
                     text.contains(QStringLiteral("renshi-admin import-legacy")) &&
                     text.contains(QStringLiteral("人员.db")),
                 qPrintable(text));
        QString listed;
        // Every table is unreadable to renshi: each one points the way, and list fails.
        QCOMPARE(AdminExit({"list", "--dir", shell->data->Path()}, &listed), 1);
        QVERIFY2(listed.contains(QStringLiteral("权限.db")) &&
                     listed.count(QStringLiteral("renshi-admin import-legacy")) == 3,
                 qPrintable(listed));
    }

    void importedOperatorSignsInWithTheOldPassword() {
        QTemporaryDir old;
        QVERIFY(WriteOldTables(old.path(),
                               {{"A01", QStringLiteral("旧口令"), "张三", "A1", "系统管理员"},
                                {"b02", "", "李四", "B2", "人事专员"}}));
        QCOMPARE(AdminExit({"import-legacy", old.path(), "--dir", shell->data->Path()}), 0);
        Form1->FormActivate(Form1);
        // The old password was kept in clear text: it signs in once, and a new one must be
        // chosen before the main window shows.
        bool asked = false;
        TNewPasswordForm *newPassword = FormWhenNeeded(NewPasswordForm);
        QTimer::singleShot(0, newPassword, [&] {
            asked = newPassword->isVisible();
            if (!asked)
                return;
            const QString chosen = QStringLiteral("b7#Kq9!mZ2xw");
            newPassword->Edit1->setText(chosen);
            newPassword->Edit2->setText(chosen);
            newPassword->Button1->click();
            if (newPassword->isVisible())
                newPassword->Button2->click();
        });
        Shell::SignIn("a01", QStringLiteral("旧口令"));
        QVERIFY(asked);
        QCOMPARE(shell->boxes.Texts(), QStringList{QStringLiteral("口令已修改。")});
        QVERIFY(Form2->isVisible());
        QCOMPARE(Form1->UserName, QStringLiteral("张三"));
        QCOMPARE(VisibleMenuTitles(), AllMenuTitles());
    }

    void importedAccountWithoutPasswordTakesOnlyTheEmptyOne() {
        QTemporaryDir old;
        QVERIFY(WriteOldTables(old.path(), {{"b02", "", "李四", "B2", "人事专员"}}));
        QCOMPARE(AdminExit({"import-legacy", old.path(), "--dir", shell->data->Path()}), 0);
        Form1->FormActivate(Form1);
        Shell::SignIn("b02", "x");
        QCOMPARE(shell->boxes.Count(), 1); // wrong password
        QVERIFY(!Form2->isVisible());
        shell->boxes.Clear();
        Shell::SignIn("b02", "");
        QCOMPARE(shell->boxes.Count(), 0);
        QVERIFY(Form2->isVisible());
        // 人事档案 True, 报表打印 False, 工资管理 none, 系统维护 False, 信息查询 True, 人员管理
        // none: only False hides a group.
        QCOMPARE(VisibleMenuTitles(),
                 (QStringList{"人事档案登记", "人员管理", "工资管理", "信息查询", "帮助"}));
    }
};

QTEST_MAIN(TestSignIn)
#include "test_signin.moc"
