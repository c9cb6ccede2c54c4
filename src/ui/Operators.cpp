#include "Operators.h"

#include "AccountStatus.h"
#include "Accounts.h"
#include "Application.h"
#include "DataDirectory.h"
#include "OperatorDialog.h"
#include "Schema.h"
#include "Table.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QDateTime>
#include <cstring>
#include <exception>
#include <optional>

QPointer<TOperatorsForm> OperatorsForm;

const QString TOperatorsForm::UpgradeNotice =
    QStringLiteral("人员表中还没有账户状态（须改口令、失败次数、锁定至、最近登录），“状态”只按口令"
                   "显示，也不能解锁。执行 renshi-admin upgrade 即可加上。");
const QString TOperatorsForm::UnlockNeedsState =
    QStringLiteral("人员表中没有账户状态，无法解锁；请先执行 renshi-admin upgrade。");
const QString TOperatorsForm::NoIdentities =
    QStringLiteral("身份表中还没有身份，请先在“权限管理”中添加身份!");
const QString TOperatorsForm::NoOperator = QStringLiteral("请先选择一个工号!");
const QString TOperatorsForm::RightLost =
    QStringLiteral("你已没有系统维护的权限，工号管理将关闭。");

namespace {

int FieldPosition(TTable &table, const QString &name) {
    TField *field = table.FindField(name);
    return field ? field->Index() : -1;
}

// The rows of the identity table, in table order.
QVector<IdentityChoice> ReadIdentities() {
    TTable table(QStringLiteral("Identities"));
    table.SetDatabaseName(DataDirectory());
    table.SetTableName(QStringLiteral("身份"));
    table.SetReadOnly(true);
    table.Open();
    TField *name = table.FindField(Col::IdentityName);
    QVector<IdentityChoice> identities;
    for (table.First(); !table.Eof(); table.Next())
        identities.append(
            {table.FieldByName(Col::IdentityNo).AsString(), name ? name->AsString() : QString()});
    return identities;
}

// Shows a one-time password once; the texts that held it are overwritten afterwards (the
// box's own copies shared their buffers and went with it).
void ShowPasswordOnce(QString &password) {
    QString text = TOperatorsForm::PasswordText(password);
    Application->ShowMessage(text);
    for (QString *held : {&text, &password}) {
        if (!held->isEmpty() && held->data_ptr().isMutable())
            std::memset(held->data_ptr().data(), 0, size_t(held->size()) * sizeof(char16_t));
        held->clear();
    }
}
} // namespace

QString TOperatorsForm::PasswordText(const QString &password) {
    return QStringLiteral("初始口令：") + password;
}

TOperatorsForm::TOperatorsForm() : TForm(QStringLiteral("OperatorsForm")) {
    CreateDesign();
}

QString TOperatorsForm::StatusAt(const TTable &table, int position) const {
    AccountRowState row;
    row.password = table.ValueAt(position, fields_.password);
    row.mustChange = table.ValueAt(position, fields_.mustChange);
    row.failures = table.ValueAt(position, fields_.failures);
    row.waitUntil = table.ValueAt(position, fields_.waitUntil);
    row.passwordKnown = passwordKnown_;
    return AccountStatusText(row, QDateTime::currentDateTimeUtc());
}

QString TOperatorsForm::LastSignInAt(const TTable &table, int position) const {
    return LocalTimeText(table.ValueAt(position, fields_.lastSignIn));
}

void TOperatorsForm::OpenTable() {
    Table1->SetDatabaseName(DataDirectory());
    Table1->Open();
    fields_.password = FieldPosition(*Table1, Col::Password);
    fields_.mustChange = FieldPosition(*Table1, Col::MustChange);
    fields_.failures = FieldPosition(*Table1, Col::Failures);
    fields_.waitUntil = FieldPosition(*Table1, Col::WaitUntil);
    fields_.lastSignIn = FieldPosition(*Table1, Col::LastSignIn);
    // A store that checks passwords itself gives "口令" only as a mark of one set, and an
    // earlier server's not even that: it reads empty for everyone there.
    passwordKnown_ = Book().MarksPasswords();
}

AccountBook &TOperatorsForm::Book() const {
    return Form1->Book();
}

void TOperatorsForm::Open() {
    rightLost_ = false;
    OpenTable();
    if (!Book().HasAccountState())
        Application->ShowMessage(UpgradeNotice);
}

bool TOperatorsForm::Ready() {
    // A window whose opening failed tries again; its failure goes to the error box.
    if (!Table1->Active())
        Open();
    return StillPermitted();
}

void TOperatorsForm::FormActivate(QObject *) {
    if (Table1->Active()) {
        // Back from a dialog or another window: what other workstations changed meanwhile.
        Table1->Refresh();
        return;
    }
    Open();
}

void TOperatorsForm::FormClose(QObject *, TCloseAction &) {
    Table1->Close();
}

bool TOperatorsForm::StillPermitted() {
    if (Form2 && Form2->MayManagePermissions())
        return true;
    rightLost_ = true;
    Application->ShowMessage(RightLost);
    return false;
}

bool TOperatorsForm::CloseIfRightLost() {
    if (rightLost_)
        Close();
    return rightLost_;
}

QString TOperatorsForm::CurrentJobNo() {
    if (!Table1->Active() || Table1->RecNo() < 0) {
        Application->ShowMessage(NoOperator);
        return {};
    }
    const QString jobNo = Table1->FieldByName(Col::JobNo).AsString();
    if (jobNo.isEmpty())
        Application->ShowMessage(NoOperator);
    return jobNo;
}

QString TOperatorsForm::ChosenJobNo() {
    if (!Ready()) {
        CloseIfRightLost();
        return {};
    }
    return CurrentJobNo();
}

void TOperatorsForm::Reread(const QString &jobNo) {
    if (!Table1->Active())
        return;
    Table1->Refresh();
    if (!jobNo.isEmpty())
        Table1->Locate(Col::JobNo, jobNo, loCaseInsensitive);
}

void TOperatorsForm::RereadAndShow(const QString &jobNo, QString &password) {
    // The grid shows the operator's row behind the box. A failure to read it must not
    // lose the password, which exists nowhere else: it is shown first, then the error.
    std::exception_ptr failure;
    try {
        Reread(jobNo);
    } catch (...) {
        failure = std::current_exception();
    }
    ShowPasswordOnce(password);
    if (failure)
        std::rethrow_exception(failure);
}

void TOperatorsForm::RunAction(const std::function<void()> &action, const QString &jobNo) {
    try {
        action();
    } catch (const AccountRefusal &refusal) {
        Application->ShowMessage(refusal.Message());
    }
    Reread(jobNo);
}

void TOperatorsForm::OwnRowChanged(const AccountBook::OperatorRow &row) {
    Form1->UserName = row.name;
    Form1->UserLevelNo = row.levelNo;
    Form1->UserLevelName = row.levelName;
    if (Form2)
        Form2->FormActivate(this);
    if (!StillPermitted())
        Close();
}

void TOperatorsForm::AddButtonClick(QObject *) {
    if (!Ready()) {
        CloseIfRightLost();
        return;
    }
    const QVector<IdentityChoice> identities = ReadIdentities();
    if (identities.isEmpty()) {
        Application->ShowMessage(NoIdentities);
        return;
    }
    QString password;
    QString added;
    const bool stored = FormWhenNeeded(OperatorDialog)
                            ->Execute(QStringLiteral("新增操作员"), {}, false, identities,
                                      [&](const AccountBook::OperatorRow &row) {
                                          if (!StillPermitted())
                                              return false;
                                          password = Book().AddOperator(row);
                                          added = row.jobNo;
                                          return true;
                                      });
    if (stored)
        RereadAndShow(added, password);
    else
        Reread({});
    CloseIfRightLost();
}

void TOperatorsForm::ChangeButtonClick(QObject *) {
    const QString jobNo = ChosenJobNo();
    if (jobNo.isEmpty())
        return;
    AccountBook::OperatorRow row{jobNo, Table1->FieldByName(Col::Name).AsString(),
                                 Table1->FieldByName(Col::LevelNo).AsString(),
                                 Table1->FieldByName(Col::LevelName).AsString()};
    std::optional<AccountBook::OperatorRow> changed;
    FormWhenNeeded(OperatorDialog)
        ->Execute(QStringLiteral("修改操作员"), row, true, ReadIdentities(),
                  [&](const AccountBook::OperatorRow &typed) {
                      if (!StillPermitted())
                          return false;
                      Book().UpdateOperator(typed);
                      changed = typed;
                      return true;
                  });
    Reread(jobNo);
    if (CloseIfRightLost())
        return;
    if (changed && Form1 && changed->jobNo.compare(Form1->UserJobNo, Qt::CaseInsensitive) == 0)
        OwnRowChanged(*changed);
}

void TOperatorsForm::ResetButtonClick(QObject *) {
    const QString jobNo = ChosenJobNo();
    if (jobNo.isEmpty())
        return;
    if (!Application->Ask(QStringLiteral("确认"),
                          QStringLiteral("重设工号 %1 的口令吗?").arg(jobNo)))
        return;
    RunAction(
        [&] {
            QString password = Book().ResetPassword(jobNo);
            RereadAndShow(jobNo, password);
        },
        jobNo);
}

void TOperatorsForm::UnlockButtonClick(QObject *) {
    const QString jobNo = ChosenJobNo();
    if (jobNo.isEmpty())
        return;
    if (!Book().HasAccountState()) {
        Application->ShowMessage(UnlockNeedsState);
        return;
    }
    RunAction([&] { Book().Unlock(jobNo); }, jobNo);
}

void TOperatorsForm::DeleteButtonClick(QObject *) {
    const QString jobNo = ChosenJobNo();
    if (jobNo.isEmpty())
        return;
    if (!Application->Ask(QStringLiteral("确认"), QStringLiteral("删除工号 %1 吗?").arg(jobNo)))
        return;
    RunAction([&] { Book().DeleteOperator(jobNo, Form1->UserJobNo); });
}
