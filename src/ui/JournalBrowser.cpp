#include "JournalBrowser.h"

#include "Application.h"
#include "DataDirectory.h"
#include "JournalExport.h"
#include "JournalModel.h"
#include "Unit2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

QPointer<TJournalForm> JournalForm;

const QString TJournalForm::NoJournal =
    QStringLiteral("此数据目录还没有日志表；请用 renshi-admin upgrade 添加。");
const QString TJournalForm::AllEvents = QStringLiteral("（全部）");
const QString TJournalForm::RightLost = QStringLiteral("你已没有系统维护的权限，数据浏览将关闭。");
const QString TJournalForm::DaysReversed = QStringLiteral("“从”的日期不能晚于“到”的日期。");

const QStringList &TJournalForm::Events() {
    using namespace JournalEvent;
    static const QStringList events = {
        SignedIn,        SignInFailed,  SignInRefused,   Locked,          SignedOut,
        PasswordChanged, PasswordReset, OperatorAdded,   OperatorChanged, OperatorUnlocked,
        OperatorDeleted, IdentityAdded, IdentityChanged, IdentityDeleted, PermissionsChanged,
        BackedUp,        Restored,      LegacyImported,  Migrated,        Upgraded,
        Pruned};
    return events;
}

namespace {
// The toolkit's save dialog; a name typed without a suffix gets ".csv" before the dialog
// asks whether to replace an existing file.
QString DefaultChooseFile(QWidget *parent, const QString &suggested) {
    QFileDialog dialog(parent, QStringLiteral("导出"));
    dialog.setObjectName(QStringLiteral("ExportDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("CSV 文件 (*.csv)"));
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
} // namespace

TJournalForm::TJournalForm() : TForm(QStringLiteral("JournalForm")) {
    if (!ChooseFile)
        ChooseFile = DefaultChooseFile;
    CreateDesign();
}

void TJournalForm::ClearFilter() {
    OperatorEdit->clear();
    EventCombo->setCurrentIndex(0);
    const QDate today = QDate::currentDate();
    SinceEdit->setDate(today);
    UntilEdit->setDate(today);
    SinceOpen->setChecked(true);
    UntilOpen->setChecked(true);
}

JournalFilter TJournalForm::TypedFilter() const {
    JournalFilter filter;
    filter.operatorNo = OperatorEdit->text().trimmed();
    if (EventCombo->currentIndex() > 0)
        filter.event = EventCombo->currentText();
    // Whole local days: from the first one's midnight to the midnight after the last.
    if (!SinceOpen->isChecked())
        filter.since = SinceEdit->date().startOfDay().toUTC();
    if (!UntilOpen->isChecked())
        filter.until = UntilEdit->date().addDays(1).startOfDay().toUTC();
    return filter;
}

void TJournalForm::Open() {
    if (isVisible()) {
        Show();
        return;
    }
    // The program never makes the journal; it says how to add it, and stays closed.
    if (!HasJournal(DataDirectory())) {
        Application->ShowMessage(NoJournal);
        return;
    }
    ClearFilter();
    Query(TypedFilter());
    Show();
    Grid->setFocus();
}

void TJournalForm::Query(const JournalFilter &filter) {
    // The grid empties first: should the journal not be read, no earlier rows stay.
    Model->SetReader(nullptr);
    applied_ = filter;
    Model->SetReader(OpenJournal(DataDirectory(), filter));
    CountLabel->setText(QStringLiteral("共 %1 条").arg(Model->rowCount()));
    if (Model->rowCount() > 0)
        Grid->setCurrentIndex(Model->index(0, 0));
}

bool TJournalForm::StillPermitted() {
    if (Form2 && Form2->MayManagePermissions())
        return true;
    Application->ShowMessage(RightLost);
    Close();
    return false;
}

void TJournalForm::FormClose(QObject *, TCloseAction &) {
    Model->SetReader(nullptr);
    CountLabel->clear();
}

void TJournalForm::QueryButtonClick(QObject *) {
    if (!StillPermitted())
        return;
    const JournalFilter filter = TypedFilter();
    if (filter.since.isValid() && filter.until.isValid() && filter.since >= filter.until) {
        Application->ShowMessage(DaysReversed);
        return;
    }
    Query(filter);
}

void TJournalForm::ExportButtonClick(QObject *) {
    if (!StillPermitted())
        return;
    const QString suggested =
        QDir::home().filePath(QStringLiteral("日志-%1.csv")
                                  .arg(QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss")));
    const QString path = ChooseFile(this, suggested);
    if (path.isEmpty())
        return;
    const qint64 written = ExportJournal(DataDirectory(), applied_, path);
    Application->ShowMessage(QStringLiteral("已导出 %1 条记录到 '%2'。")
                                 .arg(written)
                                 .arg(QDir::toNativeSeparators(path)));
}
