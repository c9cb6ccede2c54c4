#pragma once

#include "AccountBook.h"
#include "ModalForm.h"

#include <QPointer>
#include <QVector>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// One row of the identity table, as the dialog offers it.
struct IdentityChoice {
    QString number; // "编号"
    QString name;   // "名称"; empty on a table without it
};

// The dialog of 工号管理's "新增" and "修改": an operator's job number, name and identity,
// the identity chosen from the rows of the identity table. "确定" hands what it holds to
// the caller's store step; a refusal or a store error leaves it open with what was typed.
class TOperatorDialog : public TModalForm {
    Q_OBJECT
public:
    TOperatorDialog();

    QLabel *Label1;       // "编号"
    QLineEdit *Edit1;     // the job number
    QLabel *Label2;       // "姓名"
    QLineEdit *Edit2;     // the name
    QLabel *Label3;       // "身份"
    QComboBox *ComboBox1; // the identities
    QPushButton *Button1; // "确定"
    QPushButton *Button2; // "取消"

    static const QString NoIdentityChosen; // no identity chosen

    // What "确定" does: stores `row` and returns true, which ends the dialog; false ends
    // it with nothing stored. AccountRefusal is shown and keeps the dialog open; so does
    // any other error, which goes on to the error box.
    using StoreStep = std::function<bool(const AccountBook::OperatorRow &row)>;

    // Shows the dialog modally, captioned `caption`, holding `row` (the job number
    // read-only when `jobNoFixed`) with `identities` to choose from; the identity of
    // `row` is chosen, and offered first when the table lacks it; a row without one has
    // none chosen. True when stored.
    bool Execute(const QString &caption, const AccountBook::OperatorRow &row, bool jobNoFixed,
                 const QVector<IdentityChoice> &identities, const StoreStep &store);

    // What the boxes hold now.
    AccountBook::OperatorRow Row() const;

    void Button1Click(QObject *Sender);

private:
    void CreateDesign();

    StoreStep store_; // while Execute runs
    QVector<IdentityChoice> identities_;
};

// Made when first needed (FormWhenNeeded); the application owns it.
extern QPointer<TOperatorDialog> OperatorDialog;
