// The journal's row each action leaves: the sign-in and its refusals, the password
// changes, 工号管理's actions through the account book, the permission window's saves,
// identity changes and the operators' grid, and signing out. On the files, and with
// RENSHI_TEST_STORE=server on a server whose tables the role reads directly.
#include "ShellFixture.h"

#include "../data/JournalFixture.h"
#include "../data/TableFixture.h"
#include "AccountBook.h"
#include "DBGrid.h"
#include "DataDirectory.h"
#include "Exceptions.h"
#include "Journal.h"
#include "Password.h"
#include "Schema.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

namespace {

const QString kAdminPassword = QStringLiteral("Adm1n-口令");
const QString kClerkPassword = QStringLiteral("Cl3rk-口令");

struct Row {
    QString operatorNo, event, target, details;
};

// Joins the data directory with the table's file name; every direct read or write of a table's
// file in these tests goes through this path.
QString Path(const QString &directory, const TableDef &def) {
    return QDir(directory).filePath(def.FileName());
}

// Reads the journal's table straight from storage, bypassing the program, one column per query.
// The columns are zipped by index, so each query must use the same rowid order. coalesce turns
// null into an empty string, so a row with no details compares equal to the empty pattern.
QVector<Row> JournalRows(const QString &directory) {
    const QString path = Path(directory, JournalTable());
    QVector<Row> rows;
    // Builds the query for one journal column, named by its raw UTF-8 column name, and returns
    // that column's values in rowid order.
    const auto column = [&](const char *name) {
        return fixture::Column(path, QStringLiteral("SELECT coalesce(%1, '') FROM 日志 ORDER BY "
                                                    "rowid")
                                         .arg(QString::fromUtf8(name)));
    };
    const QStringList operators = column("操作员"), events = column("事件"),
                      targets = column("对象"), details = column("内容");
    // The event column sets the count; the other three columns come from the same rows in the same
    // order, so they have the same length.
    for (int i = 0; i < events.size(); ++i)
        rows.append({operators[i], events[i], targets[i], details[i]});
    return rows;
}

// Sets columns of hr01's row: "失败次数 = 19", say.
void SetClerk(const QString &directory, const QString &assignments) {
    // The assignments are spliced into the SQL text unchanged, so they must already be valid SQL
    // with quoted literals.
    fixture::Exec(Path(directory, PersonnelTable()),
                  QStringLiteral("UPDATE 人员 SET %1 WHERE 编号 = 'hr01';").arg(assignments));
}

// The personnel rows as stored: job number, password hash, name and failures.
QStringList People(const QString &directory) {
    // Every field is joined into one string per person, with null password as empty and null
    // failures as 0. A before-and-after comparison of these strings catches any stored change to
    // those fields. For example, admin's fresh row ends in ":0".
    return fixture::Column(Path(directory, PersonnelTable()),
                           QStringLiteral("SELECT 编号 || ':' || coalesce(口令, '') || ':' || 姓名 "
                                          "|| ':' || coalesce(失败次数, 0) FROM 人员 ORDER BY "
                                          "rowid"));
}

// The 人事档案 flag of each permission row, read back as text: "1" for true, "0" for false. init makes
// only A1's row, so a fresh directory gives {"1"}.
QStringList StoredFlags(const QString &directory) {
    return fixture::Column(Path(directory, PermissionTable()),
                           QStringLiteral("SELECT 人事档案 FROM 权限 ORDER BY rowid"));
}

// Moves the table to the record, then puts the grid's current cell on the row the table reports as
// its record number. This way a key pressed in the grid acts on that record.
void SelectRow(TDBGrid *grid, TTable *table, const QString &column, const QString &value) {
    QVERIFY(table->Locate(column, value, {}));
    grid->setCurrentIndex(grid->model()->index(table->RecNo(), 0));
}

} // namespace

class TestJournalEvents : public QObject {
    Q_OBJECT
    std::unique_ptr<Shell> shell;
    // A fresh temporary directory for each test; replacing the pointer in init deletes the
    // previous directory and its tables.
    std::unique_ptr<QTemporaryDir> dir;
    // Hashed once per run and written into each fresh personnel table, so the stored hashes match
    // the plain passwords.
    QString adminHash, clerkHash;

private slots:
    void initTestCase() {
        shell = std::make_unique<Shell>();
        adminHash = HashPassword(kAdminPassword);
        clerkHash = HashPassword(kClerkPassword);
    }
    // Clears the process-wide data directory and journal operator, then destroys the shell.
    void cleanupTestCase() {
        SetDataDirectoryForTesting(QString());
        SetJournalOperator(QString());
        shell.reset();
    }
    // Runs before every test function and every data row. It builds all tables from scratch,
    // including an empty journal. It adds two operators with no failures, identities A1 and B1,
    // and a permission row for A1 only.
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        for (const TableDef &def : AllTables())
            fixture::CreateTable(dir->path(), def);
        fixture::CreateTable(dir->path(), JournalTable());
        fixture::Exec(Path(dir->path(), PersonnelTable()),
                      QStringLiteral("INSERT INTO 人员 (编号, 口令, 姓名, 密级编号, 密级名称, "
                                     "须改口令, 失败次数) VALUES ('admin', '%1', '管理', 'A1', "
                                     "'一级', FALSE, 0), ('hr01', '%2', '人事', 'B1', '二级', "
                                     "FALSE, 0);")
                          .arg(adminHash, clerkHash));
        fixture::Exec(Path(dir->path(), IdentityTable()),
                      QStringLiteral("INSERT INTO 身份 (编号, 名称) VALUES ('A1', '一级'), "
                                     "('B1', '二级');"));
        fixture::Exec(Path(dir->path(), PermissionTable()),
                      QStringLiteral("INSERT INTO 权限 (权限编号, 人事档案, 报表打印, 工资管理, "
                                     "系统维护, 信息查询, 人员管理) VALUES ('A1', TRUE, TRUE, "
                                     "FALSE, TRUE, TRUE, TRUE);"));
        // Closes the windows' tables so they reopen against the new directory instead of the last
        // test's deleted one.
        for (TTable *table : {Form1->Table1, Form3->Table1, Form3->Table2, Form3->Table3})
            table->Close();
        // The data directory is set with a trailing separator.
        SetDataDirectoryForTesting(dir->path() + QLatin1Char('/'));
        // Returns the windows to the login state: other windows hidden, both edits empty, login
        // window shown and activated.
        Form3->Hide();
        Form2->Hide();
        Form1->Edit1->clear();
        Form1->Edit2->clear();
        Form1->Show();
        Form1->FormActivate(Form1);
        // Forgets message boxes from setup; any question asked without a queued answer gets an
        // empty reply.
        shell->boxes.Clear();
        shell->boxes.AnswerWith(QString());
        // The signed-in administrator, for the actions that follow a sign-in.
        SetJournalOperator(QStringLiteral("admin"));
    }
    // Closes the tables before the temporary directory is replaced, and clears the acting
    // operator.
    void cleanup() {
        Form3->Hide();
        for (TTable *table : {Form1->Table1, Form3->Table1, Form3->Table2, Form3->Table3})
            table->Close();
        SetJournalOperator(QString());
    }

    // Each row names an action, then the journal row it must leave last: operator, event, target
    // and a regular expression for the whole details text.
    void eachActionLeavesItsRow_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("operatorNo");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("details"); // a pattern of the whole text
        // The operator column keeps the typed "ADMIN", while the target is the stored number
        // "admin".
        QTest::newRow("sign-in") << "sign in ADMIN"
                                 << "ADMIN" << JournalEvent::SignedIn << "admin"
                                 << "";
        // hr01 starts with 0 failures, so one wrong password records 失败次数：1.
        QTest::newRow("wrong password") << "sign in wrong"
                                        << "hr01" << JournalEvent::SignInFailed << "hr01"
                                        << "失败次数：1";
        QTest::newRow("no such number") << "sign in nobody"
                                        << "nobody" << JournalEvent::SignInFailed << "nobody"
                                        << "无此工号";
        // The lock is set 100 seconds ahead before signing in. A second boundary may pass in
        // between, so the wait may be reported as 99 or 100.
        QTest::newRow("throttled") << "throttled"
                                   << "hr01" << JournalEvent::SignInRefused << "hr01"
                                   << "等待：(99|100)秒";
        // A count of 20 refuses even the right password.
        QTest::newRow("locked") << "locked"
                                << "hr01" << JournalEvent::SignInRefused << "hr01"
                                << "已锁定";
        // Starting from 19, one more wrong password reaches 20. That failure is logged as Locked
        // rather than SignInFailed.
        QTest::newRow("the failure that locks") << "locking failure"
                                                << "hr01" << JournalEvent::Locked << "hr01"
                                                << "失败次数：20";
        QTest::newRow("password change") << "password change"
                                         << "hr01" << JournalEvent::PasswordChanged << "hr01"
                                         << "";
        QTest::newRow("forced password change") << "forced change"
                                                << "hr01" << JournalEvent::PasswordChanged << "hr01"
                                                << "须改口令";
        QTest::newRow("operator added") << "add operator"
                                        << "admin" << JournalEvent::OperatorAdded << "n1"
                                        << "姓名：新人；身份：B1 二级";
        // Changed fields are written as old→new; the identity shows number and name together.
        QTest::newRow("operator changed") << "update operator"
                                          << "admin" << JournalEvent::OperatorChanged << "hr01"
                                          << "姓名：人事→何人；身份：B1 二级→A1 一级";
        // The reset is asked for as "HR01", but the target is the stored "hr01".
        QTest::newRow("password reset") << "reset password"
                                        << "admin" << JournalEvent::PasswordReset << "hr01"
                                        << "";
        QTest::newRow("unlocked") << "unlock"
                                  << "admin" << JournalEvent::OperatorUnlocked << "hr01"
                                  << "";
        QTest::newRow("operator deleted") << "delete operator"
                                          << "admin" << JournalEvent::OperatorDeleted << "hr01"
                                          << "姓名：人事；身份：B1 二级";
        // Every flag of the row is listed as old→new, even the five that stay the same; only 人事档案
        // goes True→False.
        QTest::newRow("permission save")
            << "save permissions"
            << "admin" << JournalEvent::PermissionsChanged << "A1"
            << "人事档案：True→False；报表打印：True→True；工资管理：False→False；"
               "系统维护：True→True；信息查询：True→True；人员管理：True→True";
        // B1 has no permission row. Clicking it makes one, and each flag is recorded as 空→空.
        QTest::newRow("permission row made")
            << "click identity"
            << "admin" << JournalEvent::PermissionsChanged << "B1"
            << "人事档案：空→空；报表打印：空→空；工资管理：空→空；"
               "系统维护：空→空；信息查询：空→空；人员管理：空→空";
        QTest::newRow("identity added") << "add identity"
                                        << "admin" << JournalEvent::IdentityAdded << "C1"
                                        << "名称：三级";
        // A change of key is recorded under the new number, B2.
        QTest::newRow("identity changed") << "change identity"
                                          << "admin" << JournalEvent::IdentityChanged << "B2"
                                          << "编号：B1→B2；名称：二级→二等";
        QTest::newRow("identity deleted") << "delete identity"
                                          << "admin" << JournalEvent::IdentityDeleted << "B1"
                                          << "名称：二级";
        // Deleting through the operators' grid must leave the same row as the account book's
        // delete.
        QTest::newRow("operator deleted in the grid")
            << "grid delete"
            << "admin" << JournalEvent::OperatorDeleted << "hr01"
            << "姓名：人事；身份：B1 二级";
        QTest::newRow("signed out") << "sign out"
                                    << "admin" << JournalEvent::SignedOut << "admin"
                                    << "";
    }
    // Counts the journal rows before and after one action, then checks the last row against the
    // data row. The count goes up by one, or by two where a sign-in comes first. No message box
    // may appear.
    void eachActionLeavesItsRow() {
        QFETCH(QString, action);
        QFETCH(QString, operatorNo);
        QFETCH(QString, event);
        QFETCH(QString, target);
        QFETCH(QString, details);
        const QString directory = dir->path();
        const int before = JournalRows(directory).size();
        Act(action);
        const QVector<Row> rows = JournalRows(directory);
        // One row each; the forced change and the sign-out follow a sign-in's.
        const bool afterSignIn =
            action == QLatin1String("forced change") || action == QLatin1String("sign out");
        QCOMPARE(rows.size() - before, afterSignIn ? 2 : 1);
        const Row &row = rows.last();
        QCOMPARE(row.event, event);
        QCOMPARE(row.operatorNo, operatorNo);
        QCOMPARE(row.target, target);
        // Anchored, so the pattern must cover the whole text. An empty pattern matches only empty
        // details.
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(details));
        QVERIFY2(pattern.match(row.details).hasMatch(), qPrintable(row.details));
        QCOMPARE(shell->boxes.Count(), 0);
    }

    // A journal that exists and refuses the row: the change is not stored, the error says
    // so, and the permission window keeps its edit for another try.
    void aChangeWhoseRecordCannotBeWrittenIsNotStored_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("operator added") << "add operator";
        QTest::newRow("operator deleted") << "delete operator";
        QTest::newRow("password change") << "password change";
        QTest::newRow("permission save") << "save permissions";
    }
    // Each action runs with a journal that refuses writes. Afterwards the personnel rows must be
    // exactly as before and the journal still empty.
    void aChangeWhoseRecordCannotBeWrittenIsNotStored() {
        QFETCH(QString, action);
        const QString directory = dir->path();
        const QStringList people = People(directory);
        // Keeps the journal unwritable while it is in scope; where that cannot be arranged, IsSet
        // is false and the test skips.
        fixture::RefusingJournal refusing(directory);
        if (!refusing.IsSet())
            QSKIP("no way to make the journal unwritable here");
        // The permission window reports the failure in a critical box instead of throwing. Its
        // table stays in edit mode with 人事档案 still False, BitBtn2 stays enabled, and the stored
        // flag is still "1".
        if (action == QLatin1String("save permissions")) {
            Act(action);
            QCOMPARE(shell->boxes.Count(), 1);
            QCOMPARE(shell->boxes.Last().icon, QMessageBox::Critical);
            QVERIFY2(shell->boxes.Last().text.startsWith(QStringLiteral("无法写入日志：")),
                     qPrintable(shell->boxes.Last().text));
            QCOMPARE(Form3->Table1->State(), TDataSetState::dsEdit);
            QCOMPARE(Form3->Table1->FieldByName(QStringLiteral("人事档案")).AsString(),
                     QStringLiteral("False"));
            QVERIFY(Form3->BitBtn2->isEnabled());
            QCOMPARE(StoredFlags(directory), QStringList{"1"});
        } else {
            // The account book's actions must throw EJournalError with the 无法写入日志： prefix;
            // returning normally fails the test.
            try {
                Act(action);
                QFAIL("stored a change without its record");
            } catch (const EJournalError &error) {
                QVERIFY2(error.Message().startsWith(QStringLiteral("无法写入日志：")),
                         qPrintable(error.Message()));
            }
        }
        // Holds for every row: no added n1, hr01 not deleted, and the old password hash still in
        // place.
        QCOMPARE(People(directory), people);
        QCOMPARE(JournalRows(directory).size(), 0);
    }

    // A sign-in goes ahead without its record, the failure counted all the same, and the
    // login window warns once.
    void aSignInGoesAheadWithOneWarning_data() {
        // Each row gives the password, the box texts expected (only the first is checked by
        // prefix, the last by full text) and whether the main window opens.
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("right password") << kAdminPassword << QStringList{"warning"} << true;
        QTest::newRow("wrong password")
            << QStringLiteral("x") << QStringList{"warning", "口令不正确!"} << false;
    }
    // Signs in through the login window with a refusing journal. The journal warning must come
    // first and appear only once. A wrong password must still raise admin's failure count.
    void aSignInGoesAheadWithOneWarning() {
        QFETCH(QString, password);
        QFETCH(QStringList, boxes);
        QFETCH(bool, signedIn);
        const QString directory = dir->path();
        fixture::RefusingJournal refusing(directory);
        if (!refusing.IsSet())
            QSKIP("no way to make the journal unwritable here");
        Shell::SignIn(QStringLiteral("admin"), password);
        QCOMPARE(Form2->isVisible(), signedIn);
        QCOMPARE(shell->boxes.Count(), boxes.size());
        QCOMPARE(shell->boxes.Boxes()[0].icon, QMessageBox::Warning);
        QVERIFY2(shell->boxes.Boxes()[0].text.startsWith(QStringLiteral("无法写入日志：")),
                 qPrintable(shell->boxes.Boxes()[0].text));
        if (boxes.size() > 1)
            QCOMPARE(shell->boxes.Last().text, boxes.last());
        // admin is the first personnel row. A wrong password leaves its count at 1, while the
        // right one leaves it not ending in ":1".
        QCOMPARE(People(directory).value(0).endsWith(QStringLiteral(":1")), !signedIn);
        // Signs out so the next test starts from the login window.
        if (signedIn)
            Form2->Close();
    }

    // No journal: the sign-in, the windows' changes and the sign-out as before, without a
    // word, and no journal made.
    void withoutAJournalNothingChanges() {
        const QString directory = dir->path();
        // With the journal table removed, none of the actions below may write one or show a box.
        fixture::RemoveTable(Path(directory, JournalTable()));
        Shell::SignIn(QStringLiteral("admin"), kAdminPassword);
        QVERIFY(Form2->isVisible());
        Act(QStringLiteral("save permissions"));
        // The permission save still stores its change: A1's flag goes from "1" to "0".
        QCOMPARE(StoredFlags(directory), QStringList{"0"});
        Act(QStringLiteral("add identity"));
        Act(QStringLiteral("add operator"));
        Form3->Close();
        Form2->Close();
        QVERIFY(Form1->isVisible());
        QCOMPARE(shell->boxes.Count(), 0);
        QVERIFY(!HasJournal(directory));
        // The file check only applies to the file store; on a server there is no journal file to
        // look for.
        if (!fixture::OnServer())
            QVERIFY(!QFileInfo::exists(Path(directory, JournalTable())));
    }

    // The operator the journal names follows the sign-in and the sign-out.
    void theActingOperatorIsTheSignedInOne() {
        // Clears the operator init set, so only the sign-in can set it.
        SetJournalOperator(QString());
        // Typed in upper case, but the journal operator becomes the stored number "admin".
        Shell::SignIn(QStringLiteral("ADMIN"), kAdminPassword);
        QVERIFY(Form2->isVisible());
        QCOMPARE(JournalOperator(), QStringLiteral("admin"));
        Form2->Close();
        QCOMPARE(JournalOperator(), QString());
    }

private:
    // Runs one named action against a new account book opened at the current data directory; the
    // book is destroyed when Act returns. Names not handled here go to the permission window.
    void Act(const QString &action) {
        const QString directory = dir->path();
        const std::unique_ptr<AccountBook> book = AccountBookAt(DataDirectory());
        if (action == QLatin1String("sign in ADMIN")) {
            QCOMPARE(book->SignIn(QStringLiteral("ADMIN"), kAdminPassword).status,
                     SignInOutcome::Status::SignedIn);
        } else if (action == QLatin1String("sign in wrong")) {
            QCOMPARE(book->SignIn(QStringLiteral("hr01"), QStringLiteral("x")).status,
                     SignInOutcome::Status::WrongPassword);
        } else if (action == QLatin1String("sign in nobody")) {
            QCOMPARE(book->SignIn(QStringLiteral("nobody"), QStringLiteral("x")).status,
                     SignInOutcome::Status::NoSuchNumber);
        } else if (action == QLatin1String("throttled")) {
            // Five failures with a lock running 100 seconds ahead, written as a UTC timestamp with
            // milliseconds and a trailing Z.
            SetClerk(directory, QStringLiteral("失败次数 = 5, 锁定至 = '%1'")
                                    .arg(QDateTime::currentDateTimeUtc().addSecs(100).toString(
                                        QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"))));
            QCOMPARE(book->SignIn(QStringLiteral("hr01"), kClerkPassword).status,
                     SignInOutcome::Status::Throttled);
        } else if (action == QLatin1String("locked")) {
            SetClerk(directory, QStringLiteral("失败次数 = 20"));
            QCOMPARE(book->SignIn(QStringLiteral("hr01"), kClerkPassword).status,
                     SignInOutcome::Status::Locked);
        } else if (action == QLatin1String("locking failure")) {
            SetClerk(directory, QStringLiteral("失败次数 = 19"));
            QCOMPARE(book->SignIn(QStringLiteral("hr01"), QStringLiteral("x")).status,
                     SignInOutcome::Status::WrongPassword);
        } else if (action == QLatin1String("password change")) {
            // The old password is checked before the new one is stored; the journal row comes from
            // StorePassword.
            const auto changer = book->ChangerFor(QStringLiteral("hr01"));
            QVERIFY(changer->PasswordMatches(kClerkPassword));
            QCOMPARE(changer->StorePassword(QStringLiteral("N3u-口令-lang")),
                     PasswordChanger::Outcome::Changed);
        } else if (action == QLatin1String("forced change")) {
            // With the flag set, the right password signs in but reports mustChange, and the
            // change follows through a new changer.
            SetClerk(directory, QStringLiteral("须改口令 = TRUE"));
            const SignInOutcome outcome = book->SignIn(QStringLiteral("hr01"), kClerkPassword);
            QVERIFY(outcome.mustChange);
            QCOMPARE(book->ChangerFor(QStringLiteral("hr01"))
                         ->StorePassword(QStringLiteral("N3u-口令-lang")),
                     PasswordChanger::Outcome::Changed);
        } else if (action == QLatin1String("add operator")) {
            // The new operator's number, name, identity number and identity name, in that order.
            book->AddOperator({QStringLiteral("n1"), QStringLiteral("新人"), QStringLiteral("B1"),
                               QStringLiteral("二级")});
        } else if (action == QLatin1String("update operator")) {
            book->UpdateOperator({QStringLiteral("hr01"), QStringLiteral("何人"),
                                  QStringLiteral("A1"), QStringLiteral("一级")});
        } else if (action == QLatin1String("reset password")) {
            book->ResetPassword(QStringLiteral("HR01"));
        } else if (action == QLatin1String("unlock")) {
            // A nonzero count before the unlock.
            SetClerk(directory, QStringLiteral("失败次数 = 7"));
            book->Unlock(QStringLiteral("hr01"));
        } else if (action == QLatin1String("delete operator")) {
            book->DeleteOperator(QStringLiteral("hr01"), QStringLiteral("admin"));
        } else if (action == QLatin1String("sign out")) {
            // Signs in through the shell, then checks that closing the main window adds exactly
            // the sign-out row.
            Shell::SignIn(QStringLiteral("admin"), kAdminPassword);
            QVERIFY(Form2->isVisible());
            const int signedIn = JournalRows(directory).size();
            Form2->Close();
            QCOMPARE(JournalRows(directory).size(), signedIn + 1);
        } else {
            ActInThePermissionWindow(action);
        }
    }

    // Shows the permission window, which gives its tables data to act on, then drives one action
    // through its tables, buttons or grids.
    void ActInThePermissionWindow(const QString &action) {
        Form3->Show();
        TTable *permissions = Form3->Table1;
        TTable *identities = Form3->Table2;
        if (action == QLatin1String("save permissions")) {
            QVERIFY(permissions->Locate(Col::PermissionNo, QStringLiteral("A1"), {}));
            // BitBtn1 is clicked before the edit. The stored flag and the journal row follow the
            // click on BitBtn2.
            Form3->BitBtn1->click();
            permissions->Edit();
            permissions->FieldByName(QStringLiteral("人事档案")).SetAsBoolean(false);
            Form3->BitBtn2->click();
        } else if (action == QLatin1String("click identity")) {
            QVERIFY(identities->Locate(QStringLiteral("编号"), QStringLiteral("B1"), {}));
            // Clicks B1's cell in the identities grid while B1 is current.
            Form3->DBGrid2CellClick(Form3->DBGrid2, 0);
        } else if (action == QLatin1String("add identity")) {
            identities->Append();
            identities->FieldByName(QStringLiteral("编号")).SetAsString(QStringLiteral("C1"));
            identities->FieldByName(QStringLiteral("名称")).SetAsString(QStringLiteral("三级"));
            identities->Post();
        } else if (action == QLatin1String("change identity")) {
            QVERIFY(identities->Locate(QStringLiteral("编号"), QStringLiteral("B1"), {}));
            identities->Edit();
            identities->FieldByName(QStringLiteral("编号")).SetAsString(QStringLiteral("B2"));
            identities->FieldByName(QStringLiteral("名称")).SetAsString(QStringLiteral("二等"));
            identities->Post();
        } else if (action == QLatin1String("delete identity")) {
            SelectRow(Form3->DBGrid2, identities, QStringLiteral("编号"), QStringLiteral("B1"));
            // The delete asks a question. 确定 is queued to confirm it, Ctrl+Delete goes to the
            // focused grid, and the recorded question is then cleared so the caller's count of
            // boxes starts at zero.
            shell->boxes.AnswerNextWith(QStringLiteral("确定"));
            Form3->DBGrid2->setFocus();
            QTest::keyClick(Form3->DBGrid2, Qt::Key_Delete, Qt::ControlModifier);
            shell->boxes.Clear(); // the question asked
        } else if (action == QLatin1String("grid delete")) {
            // The same confirm-and-clear sequence, on hr01 in the operators' grid.
            SelectRow(Form3->DBGrid1, Form3->Table3, Col::JobNo, QStringLiteral("hr01"));
            shell->boxes.AnswerNextWith(QStringLiteral("确定"));
            Form3->DBGrid1->setFocus();
            QTest::keyClick(Form3->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
            shell->boxes.Clear();
        } else {
            // An unknown action name fails the test instead of passing silently.
            QFAIL(qPrintable(QStringLiteral("no action ") + action));
        }
    }
};

QTEST_MAIN(TestJournalEvents)
#include "test_journal_events.moc"
