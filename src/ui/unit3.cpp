#include "unit3.h"

#include "AccountBook.h"
#include "Application.h"
#include "DBGrid.h"
#include "DataDirectory.h"
#include "Exceptions.h"
#include "MaintenanceRight.h"
#include "PermissionJournal.h"
#include "Schema.h"
#include "Table.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

TForm3 *Form3 = nullptr;

const QString TForm3::PermissionNoCaption = QStringLiteral("权限编号：");

namespace {
const QString kMaintenanceFlag = QStringLiteral("系统维护");
} // namespace

TForm3::TForm3() : TForm(QStringLiteral("Form3")) {
    CreateDesign();
    // Every change of rights this window stores goes with its record, or not at all.
    Table1->SetJournalRule(PermissionRowRule());
    Table2->SetJournalRule(IdentityRule());
    Table3->SetJournalRule(OperatorRowRule());
    DBGrid1->OnDeleteRow = [this] { DeleteOperatorRow(); };
}

void TForm3::FormActivate(QObject *) {
    // Setting the directory already held, or opening an open table, changes nothing: an
    // activation while the window is open keeps rows and pending edits as they are.
    const QString directory = DataDirectory();
    Table1->SetDatabaseName(directory);
    Table2->SetDatabaseName(directory);
    Table3->SetDatabaseName(directory);
    Table1->Open();
    Table2->Open();
    Table3->Open();
}

void TForm3::FormClose(QObject *Sender, TCloseAction &) {
    // Closing drops every pending edit unstored.
    Table1->Close();
    Table2->Close();
    Table3->Close();
    // The main window applies the flags again at once, visible or not.
    if (Form2)
        Form2->FormActivate(Sender);
}

void TForm3::SetModifying(bool modifying) {
    GroupBox1->setEnabled(modifying);
    BitBtn1->setEnabled(!modifying);
    BitBtn2->setEnabled(modifying);
    BitBtn3->setEnabled(modifying);
}

void TForm3::BitBtn1Click(QObject *) {
    SetModifying(true);
}

void TForm3::BitBtn2Click(QObject *) {
    // Refused like a Post the store refuses: the row keeps its change, the window stays
    // in the modifying state.
    Table1->UpdateRecord();
    if (Table1->Modified() &&
        MaintenanceRight(DataDirectory())
            .FlagTakesTheLast(Table1->FieldByName(Col::PermissionNo).AsString(),
                              Table1->FieldByName(kMaintenanceFlag).AsString()))
        throw EDatabaseError(kLastMaintenanceRefusal);
    Table1->Post();
    Table1->Refresh();
    SetModifying(false);
}

void TForm3::BitBtn3Click(QObject *) {
    Table1->Cancel();
    Table1->Refresh();
    SetModifying(false);
}

void TForm3::DBGrid2CellClick(QObject *, int) {
    const QString number = Table2->FieldByName(Col::IdentityNo).AsString();
    if (Table1->Locate(Col::PermissionNo, number, loCaseInsensitive))
        return;
    // No permission row for this identity: one is created and stored at once, its six
    // flags without a value.
    Table1->Insert();
    Table1->FieldByName(Col::PermissionNo).SetAsString(number);
    Table1->Post();
    Table1->Refresh();
}

void TForm3::DeleteOperatorRow() {
    // A pending change of the row goes with it, as the table's own Delete drops it.
    Table3->Cancel();
    const QString jobNo = Table3->FieldByName(Col::JobNo).AsString();
    try {
        Form1->Book().DeleteOperator(jobNo, Form1->UserJobNo);
    } catch (const AccountRefusal &refusal) {
        Application->ShowMessage(refusal.Message());
    }
    Table3->Refresh();
}

void TForm3::ShowPermissionNo() {
    const TField *number =
        Table1->Active() && !Table1->IsEmpty() ? Table1->FindField(Col::PermissionNo) : nullptr;
    Label2->setText(PermissionNoCaption + (number ? number->AsString() : QString()));
}
