#pragma once

#include "AccountBook.h"
#include "Exceptions.h"
#include "Journal.h"
#include "Table.h"
#include "WriteTransaction.h"

#include <optional>

// The journal's records of the accounts kept on the table objects (Journal.h). A change of
// an account is stored with its record or not at all; a sign-in goes ahead without its
// record when the journal cannot take it, and says so once.
namespace AccountJournal {

// The operator's values as the details of 新增工号, 修改工号 and 删除工号 name them:
// 姓名, and 身份 as "<密级编号> <密级名称>".
const QStringList &OperatorFields();
QStringList OperatorValues(const AccountBook::OperatorRow &row);
// Of the operator's row current in `people`.
QStringList OperatorValues(TTable &people);

// The record alone, in a transaction of its own: what went wrong (the message to warn
// with), or nothing.
QString RecordIfPossible(TTable &people, const JournalEntry &entry);

// Runs `write` (which gives the record of what it wrote, or none) in one write transaction
// of `people`, with that record; when the journal refuses the record, runs it again
// without one and gives the journal's message to warn with. Other failures throw as
// InWriteTransaction's do.
template <typename Write> QString WriteRecordingIfPossible(TTable &people, Write &&write) {
    try {
        InWriteTransaction(people, [&] {
            if (const std::optional<JournalEntry> entry = write())
                people.Record(*entry);
        });
        return QString();
    } catch (const EJournalError &error) {
        InWriteTransaction(people, [&] { write(); });
        return error.Message();
    }
}

} // namespace AccountJournal
