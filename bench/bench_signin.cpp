// Sign-in and the main window's activation step, in process on the offscreen platform:
//  - the password check alone (the Argon2id verification);
//  - Enter in the password box until the main window is the active form;
//  - the answer to a sign-in the limit refuses (a locked account);
//  - the main window's activation step (close, open, locate, six flags) on a permission
//    table of PERMISSION_ROWS rows.
//   bench_signin DIR      (the data set from bench_makedata; an operator is added here)
#include "AccountBook.h"
#include "Accounts.h"
#include "BenchServerData.h"
#include "BenchShell.h"
#include "DataDirectory.h"
#include "DataStore.h"
#include "Measure.h"
#include "Password.h"
#include "Schema.h"
#include "SignInLimit.h"
#include "Table.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

const QString kPassword = kBenchPassword;

// The operator signs in under the last permission row, so that its lookup is not helped
// by standing first.
QString AddOperator(const QString &dir) {
    TTable permissions(QStringLiteral("Permissions"));
    permissions.SetDatabaseName(dir);
    permissions.SetTableName(QStringLiteral("权限.db"));
    permissions.Open();
    permissions.Last();
    const QString level = permissions.FieldByName(Col::PermissionNo).AsString();

    TTable personnel(QStringLiteral("Personnel"));
    personnel.SetDatabaseName(dir);
    personnel.SetTableName(QStringLiteral("人员.db"));
    personnel.Open();
    personnel.Append();
    personnel.FieldByName(Col::JobNo).SetAsString(QStringLiteral("bench"));
    personnel.FieldByName(Col::Password).SetAsString(HashPassword(kPassword));
    personnel.FieldByName(Col::Name).SetAsString(QStringLiteral("测试员"));
    personnel.FieldByName(Col::LevelNo).SetAsString(level);
    personnel.FieldByName(Col::LevelName).SetAsString(QStringLiteral("基准"));
    personnel.Post();
    return personnel.FieldByName(Col::Password).AsString();
}

// An operator whose account is locked (20 failures), where the table keeps the account
// state: its sign-in is refused without a password check.
bool AddLockedOperator(const QString &dir) {
    TTable personnel(QStringLiteral("Personnel"));
    personnel.SetDatabaseName(dir);
    personnel.SetTableName(QStringLiteral("人员.db"));
    personnel.Open();
    if (personnel.FindField(Col::Failures) == nullptr)
        return false;
    personnel.Append();
    personnel.FieldByName(Col::JobNo).SetAsString(kLockedOperator);
    personnel.FieldByName(Col::Password).SetAsString(HashPassword(kPassword));
    personnel.FieldByName(Col::Failures).SetAsString(QString::number(SignInLimit::LockFailures));
    personnel.Post();
    return true;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const QString dir = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    SetDataDirectoryForTesting(dir);
    // On a desk's directory the operator is there already (MakeDeskDirectory), and the
    // server checks the password; the check alone is measured on a hash of its own.
    const QString stored =
        OpenDataStore(dir)->NeedsSignIn() ? HashPassword(kPassword) : AddOperator(dir);

    BenchShell shell;

    const int samples = 15;
    Report("password_check",
           MedianMs(
               samples, [] {}, [&] { VerifyPassword(stored, kPassword); }),
           "ms");
    Report("signin_enter_to_main_active",
           MedianMs(
               samples,
               [] {
                   if (Form2->Visible())
                       Form2->Close(); // sign out
                   QApplication::processEvents();
                   Form1->Edit1->setText(QStringLiteral("bench"));
                   Form1->Edit2->setText(kPassword);
                   Form1->Edit2->setFocus();
               },
               [] {
                   QTest::keyClick(Form1->Edit2, Qt::Key_Return);
                   if (Application->ActiveForm() != Form2)
                       qFatal("the sign-in did not reach the main window");
               }),
           "ms");
    // On a desk's directory the locked operator is there already (MakeDeskDirectory).
    if (OpenDataStore(dir)->NeedsSignIn() || AddLockedOperator(dir)) {
        const std::unique_ptr<AccountBook> book = AccountBookAt(dir);
        Report("signin_refused",
               MedianMs(
                   101, [] {},
                   [&] {
                       if (book->SignIn(kLockedOperator, kPassword).status !=
                           SignInOutcome::Status::Locked)
                           qFatal("the locked account was not refused");
                   }),
               "ms");
    }
    Report("main_activation_step",
           MedianMs(
               101, [] {}, [] { Form2->FormActivate(Form2); }),
           "ms");
    return 0;
}
