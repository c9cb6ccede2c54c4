// upgrade: brings tables made by an earlier version to today's layout, on the table files
// here and on a server in ServerCommands.cpp.

#include "AccountState.h"
#include "AddColumns.h"
#include "Commands.h"
#include "Errors.h"
#include "Exceptions.h"
#include "RowStore.h"
#include "Rows.h"
#include "Schema.h"

#include <QFileInfo>

namespace admin {

namespace {
// The personnel table gains the account state's columns it lacks; nothing else changes,
// and a run on a table that has them all writes nothing.
void UpgradeTableFiles(const Arguments &args, const QString &directory) {
    if (args.owner || !args.positional.isEmpty())
        throw UsageError(QStringLiteral("%1 里是表文件，不是服务器：upgrade 在这里不用 --owner "
                                        "和工作站的角色")
                             .arg(directory));
    const QString file = directory + PersonnelTable().FileName();
    QStringList missing;
    try {
        missing = MissingAccountState(*OpenForReading(directory, PersonnelTable()));
    } catch (const Exception &e) {
        throw ToolError(QStringLiteral("无法打开 %1：%2").arg(file, WithSystemReason(e)));
    }
    if (missing.isEmpty()) {
        Say(QStringLiteral("%1 已有全部账户状态列，不用升级").arg(file));
        return;
    }
    // A read-only file is named as the other commands name it, before anything is tried.
    OpenForWriting(directory, PersonnelTable());
    QStringList added;
    try {
        added = AddMissingColumns(directory, PersonnelTable(), AccountStateColumns());
    } catch (const Exception &e) {
        throw ToolError(
            QStringLiteral("无法升级 %1：%2；什么也没有改").arg(file, WithSystemReason(e)));
    }
    // Another run may have added them since they were looked at.
    if (added.isEmpty())
        Say(QStringLiteral("%1 已有全部账户状态列，不用升级").arg(file));
    else
        Say(QStringLiteral("已在 %1 中加上账户状态列：%2")
                .arg(file, added.join(QStringLiteral("、"))));
}
} // namespace

void RunUpgrade(const Arguments &args) {
    const QString directory = TargetDirectory(args, false);
    if (QFileInfo::exists(directory + kServerFileName))
        RunServerUpgrade(args, directory);
    else
        UpgradeTableFiles(args, directory);
}

} // namespace admin
