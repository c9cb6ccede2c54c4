#pragma once

#include "AccountBook.h"
#include "Form.h"

#include <QPointer>
#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
class TDBGrid;
class TDataSource;
class TTable;

// "工号管理": the operators of the personnel table in a read-only grid with each
// account's state, and what an administrator does to an account (add an operator, change
// one's name and identity, give a new one-time password, unlock, delete). The data
// directory's account book checks and writes each action in one step; the grid is read
// again when the window opens, whenever it becomes active and after each action, so that
// it follows other workstations' changes.
class TOperatorsForm : public TForm {
    Q_OBJECT
public:
    TOperatorsForm();

    QLabel *Label1;       // "工号管理"
    QGroupBox *GroupBox1; // "操作人员信息"
    TDBGrid *DBGrid1;     // the operators
    QPushButton *AddButton;
    QPushButton *ChangeButton;
    QPushButton *ResetButton;
    QPushButton *UnlockButton;
    QPushButton *DeleteButton;
    QPushButton *CloseButton;
    TTable *Table1; // the personnel table "人员.db", opened read-only
    TDataSource *DataSource1;

    // The texts the window shows besides the book's refusals.
    static const QString UpgradeNotice;    // the personnel table lacks the account state
    static const QString UnlockNeedsState; // 解锁 on such a table
    static const QString NoIdentities;     // 新增 with an empty identity table
    static const QString NoOperator;       // an action with no operator in the grid
    static const QString RightLost;        // 系统维护 taken away meanwhile
    static QString PasswordText(const QString &password); // "初始口令：…"

    void FormActivate(QObject *Sender);
    void FormClose(QObject *Sender, TCloseAction &Action);
    void AddButtonClick(QObject *Sender);
    void ChangeButtonClick(QObject *Sender);
    void ResetButtonClick(QObject *Sender);
    void UnlockButtonClick(QObject *Sender);
    void DeleteButtonClick(QObject *Sender);

private:
    // The positions of the personnel table's fields that the worked-out columns read, -1
    // for a field the table lacks; found whenever the table opens.
    struct StateFields {
        int password = -1;
        int mustChange = -1;
        int failures = -1;
        int waitUntil = -1;
        int lastSignIn = -1;
    };

    void CreateDesign();
    // The data directory's account book, the login window's.
    AccountBook &Book() const;
    QString StatusAt(const TTable &table, int position) const;
    QString LastSignInAt(const TTable &table, int position) const;

    // Opens the window on the data directory: its table, and the notice
    // when the table lacks the account state.
    void Open();
    void OpenTable();
    // Before an action: open (again, after a failed opening) and still permitted.
    bool Ready();
    // Whether the signed-in operator may still use this window; says so and marks the
    // window to close when not.
    bool StillPermitted();
    // The job number of the grid's current operator; empty (and said so) without one.
    QString CurrentJobNo();
    // The same for an action, once the window is ready and the right holds; empty (with
    // its message shown, or the window closed) otherwise.
    QString ChosenJobNo();
    // Runs one of the book's actions: a refusal is shown, and the grid read again on the
    // row of `jobNo` when it is still there (the current row otherwise). A store error
    // goes on to the error box with nothing read again.
    void RunAction(const std::function<void()> &action, const QString &jobNo = {});
    void Reread(const QString &jobNo);
    // Reads the grid again on `jobNo`'s row and shows its one-time password once.
    void RereadAndShow(const QString &jobNo, QString &password);
    // Closes the window when StillPermitted said no; true then.
    bool CloseIfRightLost();
    // The signed-in operator changed their own row: the main window follows.
    void OwnRowChanged(const AccountBook::OperatorRow &row);

    StateFields fields_;
    bool passwordKnown_ = true; // the store gives "口令" (it does not where it checks itself)
    bool rightLost_ = false;
};

// Made when first needed (FormWhenNeeded); the application owns it.
extern QPointer<TOperatorsForm> OperatorsForm;
