#pragma once
// The program's shell for the window tests: the application object and the three windows,
// created once per test program in the main routine's order, and a fresh data directory
// for every test function.

#include "Application.h"
#include "MessageBoxRecorder.h"
#include "Table.h"
#include "TempDataDir.h"
#include "Unit1.h"
#include "Unit2.h"
#include "unit3.h"

#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <memory>

class Shell {
public:
    Shell() {
        application_ = std::make_unique<TApplication>();
        Application->CreateForm(Form1);
        Application->CreateForm(Form2);
        Application->CreateForm(Form3);
        Application->CreatePendingForms(); // what Run does once the login window is up
    }
    ~Shell() {
        application_.reset(); // deletes the forms without running a handler
        Form1 = nullptr;
        Form2 = nullptr;
        Form3 = nullptr;
    }

    // A new data directory, the other windows hidden and the login window active, with
    // empty boxes and the focus in the job-number box, as at start-up.
    void Reset() {
        data.reset();
        // They may be open on the previous test's directory.
        for (TTable *table : {Form1->Table1, Form3->Table1, Form3->Table2, Form3->Table3})
            table->Close();
        data = std::make_unique<TempDataDir>();
        Form3->Hide();
        Form2->Hide();
        Form1->Edit1->clear();
        Form1->Edit2->clear();
        Form1->Edit1->setFocus();
        Form1->Show();
        Form1->FormActivate(Form1); // the active form is not activated again by Show
        boxes.Clear();
    }

    // Types into a box and presses Enter there, with the modifier keys given.
    static void Enter(QLineEdit *box, const QString &text,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        box->setText(text);
        QTest::keyClick(box, Qt::Key_Return, modifiers);
    }
    // Both steps as an operator does them.
    static void SignIn(const QString &jobNo, const QString &password) {
        Enter(Form1->Edit1, jobNo);
        Enter(Form1->Edit2, password);
    }

    std::unique_ptr<TempDataDir> data;
    MessageBoxRecorder boxes;

private:
    std::unique_ptr<TApplication> application_;
};

// The titles shown on the main window's menu bar, left to right.
inline QStringList VisibleMenuTitles() {
    QStringList titles;
    for (QAction *action : Form2->MainMenu->actions())
        if (action->isVisible())
            titles << action->text();
    return titles;
}

// The whole menu bar in design order.
inline const QStringList &AllMenuTitles() {
    static const QStringList titles = {"人事档案登记", "人员管理", "工资管理", "信息查询",
                                       "报表打印",     "系统维护", "帮助"};
    return titles;
}

// A window under 系统维护 reads the right again at its entry's click. The cases, for a
// `_data` function: 系统维护 of A1 at the click ("" for no value, "gone" for its row deleted,
// "out" for signed out), and whether the window opens.
inline void AddMaintenanceAtClickCases() {
    QTest::addColumn<QString>("flag");
    QTest::addColumn<bool>("opens");
    QTest::newRow("True") << "True" << true;
    QTest::newRow("no value") << "" << true;
    QTest::newRow("False since the sign-in") << "False" << false;
    QTest::newRow("row gone since the sign-in") << "gone" << false;
    QTest::newRow("signed out") << "out" << false;
}
// Brings A1's 系统维护 in `data` to a case's `flag`, the operator being signed in.
inline void SetMaintenanceAtClick(TempDataDir &data, const QString &flag) {
    if (flag == "gone")
        data.Exec("权限.db", "DELETE FROM 权限 WHERE 权限编号 = 'A1'");
    else if (flag == "out")
        Form2->N19->trigger();
    else
        data.Exec("权限.db", "UPDATE 权限 SET 系统维护 = ? WHERE 权限编号 = 'A1'",
                  {flag.isEmpty() ? QVariant() : QVariant(flag == "True")});
}
