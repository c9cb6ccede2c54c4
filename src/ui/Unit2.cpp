#include "Unit2.h"

#include "About.h"
#include "AccountBook.h"
#include "Accounts.h"
#include "Application.h"
#include "DataBackup.h"
#include "DataDirectory.h"
#include "DictionaryForm.h"
#include "Exceptions.h"
#include "Journal.h"
#include "JournalBrowser.h"
#include "Look.h"
#include "ModalForm.h"
#include "Operators.h"
#include "PasswordChange.h"
#include "PersonnelForm.h"
#include "Schema.h"
#include "StatusPanels.h"
#include "Table.h"
#include "Unit1.h"
#include "unit3.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <initializer_list>

TForm2 *Form2 = nullptr;

namespace {
const QString kFalse = QStringLiteral("False");
constexpr int kGroupCount = 6;
constexpr int kSystemMaintenance = 4; // the gating order of "系统维护", which holds "权限管理"
constexpr int kPersonnelFile = 1;     // the gating order of "人事档案登记"

// Enables or disables a menu's entries and those of its sub-menus.
void SetEntriesEnabled(QMenu *menu, bool enabled) {
    for (QAction *entry : menu->actions()) {
        entry->setEnabled(enabled);
        if (QMenu *sub = entry->menu())
            SetEntriesEnabled(sub, enabled);
    }
}
} // namespace

TForm2::TForm2() : TForm(QStringLiteral("Form2")) {
    CreateDesign();
}

QAction *TForm2::GroupTitle(int order) const {
    switch (order) {
    case 1:
        return N1;
    case 2:
        return N7->menuAction();
    case 3:
        return N11->menuAction();
    case 4:
        return N12->menuAction();
    case 5:
        return N14->menuAction();
    case 6:
        return N23->menuAction();
    default:
        return nullptr;
    }
}

void TForm2::SetGroupShown(int order, bool shown) {
    QAction *title = GroupTitle(order);
    title->setVisible(shown);
    title->setEnabled(shown);
    if (QMenu *group = title->menu())
        SetEntriesEnabled(group, shown);
}

bool TForm2::OpenOperatorsPermissionRow() {
    Table1->Close();
    Table1->SetDatabaseName(DataDirectory());
    Table1->SetTableName(QStringLiteral("权限"));
    Table1->Open();
    return Table1->Locate(Col::PermissionNo, Form1->UserLevelNo, loCaseInsensitive);
}

void TForm2::FormActivate(QObject *) {
    StatusBar1->SetPanelText(1, QStringLiteral("用户姓名：") + Form1->UserName);
    StatusBar1->SetPanelText(2, QStringLiteral("用户身份：") + Form1->UserLevelName);
    try {
        // Without a row for the operator's identity no function group is shown: the row
        // that happens to be current belongs to another identity.
        const bool found = OpenOperatorsPermissionRow();
        for (int order = 1; order <= kGroupCount; ++order) {
            const QString flag = Table1->Fields(order).AsString(); // a narrow table fails here
            SetGroupShown(order, found && flag != kFalse);
        }
    } catch (...) {
        // The permission row could not be read: the groups left from the previous
        // operator must not stay open to this one, so none is shown.
        for (int order = 1; order <= kGroupCount; ++order)
            SetGroupShown(order, false);
        throw;
    }
}

bool TForm2::MayUseGroup(int order) {
    // Signed out: the main window is hidden and nobody is signed in.
    if (!isVisible())
        return false;
    // The menu shows what the row said at the last activation; the row may have changed
    // since, so the flag is read again from the file.
    if (!OpenOperatorsPermissionRow())
        return false;
    return Table1->Fields(order).AsString() != kFalse;
}

bool TForm2::MayManagePermissions() {
    return MayUseGroup(kSystemMaintenance);
}

bool TForm2::MayUsePersonnelFile() {
    return MayUseGroup(kPersonnelFile);
}

void TForm2::N1Click(QObject *) {
    if (MayUsePersonnelFile())
        FormWhenNeeded(PersonnelForm)->Open();
}

void TForm2::N25Click(QObject *) {
    if (MayManagePermissions())
        FormWhenNeeded(DictionaryForm)->Open();
}

void TForm2::N3Click(QObject *) {
    if (MayManagePermissions())
        Form3->Show();
}

void TForm2::N5Click(QObject *) {
    if (MayManagePermissions())
        DataBackup::Run(this, DataDirectory(), [this] { return MayManagePermissions(); });
}

void TForm2::N13Click(QObject *) {
    // Signed out: nobody's password to change.
    if (!isVisible())
        return;
    const std::unique_ptr<PasswordChanger> changer = Form1->Book().ChangerFor(Form1->UserJobNo);
    FormWhenNeeded(PasswordChangeForm)->Execute(*changer, Form1->UserName);
}

void TForm2::N15Click(QObject *) {
    if (MayManagePermissions())
        FormWhenNeeded(OperatorsForm)->Show();
}

void TForm2::N8Click(QObject *) {
    if (MayManagePermissions())
        FormWhenNeeded(JournalForm)->Open();
}

void TForm2::N6Click(QObject *) {
    Application->ShowMessage(AboutText());
}

void TForm2::N19Click(QObject *) {
    Close();
}

void TForm2::FormClose(QObject *, TCloseAction &) {
    // Whoever sits down at the login window next must not find the permission window,
    // 工号管理, 数据浏览, 人事档案 or 字典维护 open: each closes through its own close procedure
    // (tables closed, unsaved changes dropped, this window's step run). Should that fail, its error
    // has been shown and the window is hidden all the same; the sign-out goes on.
    for (TForm *window : std::initializer_list<TForm *>{Form3, OperatorsForm, JournalForm,
                                                        PersonnelForm, DictionaryForm})
        if (window && window->isVisible()) {
            window->Close();
            if (window->isVisible())
                window->Hide();
        }
    // Recorded while the session that a server's functions take still holds. A journal that
    // cannot take it costs nothing of the sign-out, and says nothing.
    try {
        RecordAt(DataDirectory(),
                 {Form1->UserJobNo, JournalEvent::SignedOut, Form1->UserJobNo, {}});
    } catch (const Exception &) {
    }
    SetJournalOperator(QString());
    // The operator's session on a server ends with the sign-out.
    EndSessions();
    // The login window comes back with the focus in the password box, where the sign-in
    // left it: the window system may have moved it while the window was hidden (its
    // answer to the new-password window's closing can come after the window has gone).
    Form1->Edit2->setFocus();
    Form1->Show();
}

void TForm2::changeEvent(QEvent *event) {
    TForm::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // The window fills the screen's work area whenever it is shown and not minimized.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
            showMaximized();
    });
}
