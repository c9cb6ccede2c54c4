// unlock: the way back in for an operator locked out by failed sign-ins, also when every
// administrator is; run on the table files or as the tables' owner it needs no sign-in.

#include "AccountBook.h"
#include "AccountState.h"
#include "Commands.h"
#include "Errors.h"
#include "Printable.h"
#include "Rows.h"
#include "ToolJournal.h"

namespace admin {

void RunUnlock(const Arguments &args) {
    const QString directory = TargetDirectory(args, false);
    const QString jobNo = args.positional.first();
    if (jobNo.isEmpty())
        throw ToolError(QStringLiteral("工号不能为空"));

    QString stored;
    QString failures;
    {
        auto table = OpenForWriting(directory, PersonnelTable());
        StateOfUnlocked(*table, directory);
        // The sign-in counts on the first row with the job number, so that is the one cleared.
        if (!HasRow(*table, Col::JobNo, jobNo))
            throw ToolError(QStringLiteral("没有工号为 %1 的操作员").arg(jobNo));
        stored = table->FieldByName(Col::JobNo).AsString();
        failures = table->FieldByName(Col::Failures).AsString();
    }
    try {
        AccountBookAt(directory)->Unlock(jobNo);
    } catch (const AccountRefusal &) {
        throw ToolError(QStringLiteral("没有工号为 %1 的操作员").arg(jobNo));
    }
    Say(QStringLiteral("已解锁操作员 %1：失败次数已清零（原为 %2），锁定已解除")
            .arg(Printable(stored),
                 failures.isEmpty() ? QStringLiteral("0") : Printable(failures)));
}

} // namespace admin
