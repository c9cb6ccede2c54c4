#pragma once

#include "PasswordChanger.h"
#include "Table.h"

#include <optional>

// The password change on the table files: the operator's row of the personnel table,
// found by job number ignoring letter case, its "口令" compared and set inside one write
// transaction, with the journal's 修改口令 ("须改口令" for the forced change right after a
// sign-in).
class TablePasswordChanger : public PasswordChanger {
public:
    // `directory`: the data directory, as DataDirectory() gives it.
    TablePasswordChanger(const QString &directory, const QString &jobNo);

    QString JobNo() const override { return jobNo_; }
    bool PasswordMatches(const QString &password) override;
    Outcome StorePassword(const QString &newPassword) override;

    // The stored value a sign-in has just verified, so that the change right after it
    // (an account that must choose a new password) compares against that value.
    void AdoptMatchedValue(const QString &stored) {
        matched_ = stored;
        forced_ = true;
    }

protected:
    // Opens the table when needed and makes the operator's row current; false without one.
    bool LocateOperator();
    TTable &People() { return table_; }
    void ForgetMatch() {
        matched_.reset();
        forced_ = false;
    }
    // What else the store of a new password writes on the operator's row, in the same
    // compare-and-set: called with the row in edit and the new hash set.
    virtual void StoreAlongside(TTable &) {}

private:
    TTable table_;
    QString jobNo_;
    std::optional<QString> matched_; // the "口令" value PasswordMatches matched
    bool forced_ = false;            // matched by the sign-in that asked for a new one
};
