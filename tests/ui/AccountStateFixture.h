#pragma once
// The window tests of the accounts: a personnel table that holds the account state (made
// here explicitly, whatever the default layout holds), its rows read back and set, and
// one operator whose password is hashed once per test program.

#include "AccountLimit.h"
#include "Password.h"
#include "PasswordWindowFixture.h"
#include "Schema.h"

#include <QDateTime>
#include <algorithm>

// The personnel table's layout with the five columns of the account state.
inline TableDef PersonnelWithAccountState() {
    TableDef def = PersonnelTable();
    const QVector<ColumnDef> state = {{Col::MustChange, QStringLiteral("BOOLEAN")},
                                      {Col::Failures, QStringLiteral("INTEGER")},
                                      {Col::WaitUntil, QStringLiteral("VARCHAR(24)")},
                                      {Col::LastSignIn, QStringLiteral("VARCHAR(24)")},
                                      {Col::LastWorkstation, QStringLiteral("VARCHAR(64)")}};
    for (const ColumnDef &column : state) {
        const bool present = std::any_of(def.columns.cbegin(), def.columns.cend(),
                                         [&](const ColumnDef &c) { return c.name == column.name; });
        if (!present)
            def.columns << column;
    }
    return def;
}

// What the account state of an operator's row holds.
struct StoredAccount {
    QString hash;
    bool mustChange = false;
    int failures = 0;
    QString waitUntil;
    QString lastSignIn;
};

class AccountTables {
public:
    static inline const QString kJobNo = QStringLiteral("A001");
    static inline const QString kPassword = QStringLiteral("Old-Pass-1");

    explicit AccountTables(Shell &shell) : shell_(shell) {}

    // The shell's data directory with a personnel table that holds the account state, the
    // operator kJobNo (identity L1, every group shown) in it, and the login window active
    // on it. `hash`: the stored value of kPassword, made once by the caller.
    void Make(const QString &hash) {
        Form1->Table1->Close();
        shell_.data->RemoveTable(PersonnelTable());
        CreateTableFile(shell_.data->Path(), PersonnelWithAccountState());
        shell_.data->AddOperatorStored(kJobNo, hash, QStringLiteral("张三"), QStringLiteral("L1"),
                                       QStringLiteral("经理"));
        shell_.data->AddPermission(QStringLiteral("L1"), QStringList(6, QStringLiteral("True")));
        Form1->FormActivate(Form1);
    }

    StoredAccount Stored() const {
        const auto rows = shell_.data->Rows(
            PersonnelTable(),
            QStringLiteral(
                "SELECT 口令, 须改口令, 失败次数, 锁定至, 最近登录 FROM 人员 WHERE 编号 = ?"),
            {kJobNo});
        if (rows.size() != 1)
            throw std::runtime_error("the operator's row is not there once");
        const QVariantList &row = rows.front();
        return {row[0].toString(), row[1].toInt() != 0, row[2].toInt(), row[3].toString(),
                row[4].toString()};
    }

    // `failures` consecutive failures stored, with a wait until now + `waitMs` (none when
    // null).
    void SetLimit(int failures, const QVariant &waitMs) {
        const QVariant until =
            waitMs.isNull() ? QVariant()
                            : QVariant(AccountLimit::TimeText(
                                  QDateTime::currentDateTimeUtc().addMSecs(waitMs.toLongLong())));
        shell_.data->Exec(QStringLiteral("人员.db"),
                          QStringLiteral("UPDATE 人员 SET 失败次数 = ?, 锁定至 = ? WHERE 编号 = ?"),
                          {failures, until, kJobNo});
    }

    void SetMustChange(bool mustChange) {
        shell_.data->Exec(QStringLiteral("人员.db"),
                          QStringLiteral("UPDATE 人员 SET 须改口令 = ? WHERE 编号 = ?"),
                          {mustChange, kJobNo});
    }

    // Another workstation's change of the stored password.
    void StoreElsewhere(const QString &password) {
        shell_.data->Exec(QStringLiteral("人员.db"),
                          QStringLiteral("UPDATE 人员 SET 口令 = ? WHERE 编号 = ?"),
                          {HashPassword(password), kJobNo});
    }

private:
    Shell &shell_;
};
