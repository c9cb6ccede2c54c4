// upgrade: brings tables made by an earlier version to today's layout, on the table files
// here and on a server in ServerCommands.cpp.

#include "AccountState.h"
#include "AddColumns.h"
#include "Commands.h"
#include "DataStore.h"
#include "Errors.h"
#include "Exceptions.h"
#include "JournalFiles.h"
#include "Rows.h"
#include "Schema.h"
#include "ToolJournal.h"

#include <QFile>
#include <QFileInfo>

namespace admin {

namespace {
// The personnel table gains the account state's columns it lacks and the directory the
// journal when it has none; nothing else changes, and a run that finds them all writes
// nothing.
void UpgradeTableFiles(const Arguments &args, const QString &directory) {
    if (args.owner || !args.positional.isEmpty())
        throw UsageError(QStringLiteral("%1 里是表文件，不是服务器：upgrade 在这里不用 --owner "
                                        "和工作站的角色")
                             .arg(directory));
    const QString file = directory + PersonnelTable().FileName();
    const QString journal = JournalFile(directory);
    QStringList missing;
    try {
        missing = MissingAccountState(*OpenForReading(directory, PersonnelTable()));
    } catch (const Exception &e) {
        throw ToolError(QStringLiteral("无法打开 %1：%2").arg(file, WithSystemReason(e)));
    }
    const bool journalMissing = !QFileInfo::exists(journal);
    const QString columnsThere = QStringLiteral("%1 已有全部账户状态列，不用升级").arg(file);
    if (missing.isEmpty() && !journalMissing) {
        Say(QStringLiteral("%1 已有，不用添加").arg(journal));
        Say(columnsThere);
        return;
    }
    // A read-only file is named as the other commands name it, before anything is tried.
    if (!missing.isEmpty())
        OpenForWriting(directory, PersonnelTable());
    if (!journalMissing)
        CheckJournalWritable(directory);
    if (journalMissing)
        CreateTableFiles(directory, {JournalTable()});
    QStringList added;
    try {
        if (!missing.isEmpty())
            added = AddMissingColumns(directory, PersonnelTable(), AccountStateColumns());
    } catch (const Exception &e) {
        if (journalMissing)
            QFile::remove(journal); // made just now, empty
        throw ToolError(
            QStringLiteral("无法升级 %1：%2；什么也没有改").arg(file, WithSystemReason(e)));
    }
    // "新表：日志；新列：须改口令、…", of what this run added.
    QStringList names, values;
    if (journalMissing) {
        names << QStringLiteral("新表");
        values << JournalTable().stem;
    }
    if (!added.isEmpty()) {
        names << QStringLiteral("新列");
        values << added.join(QStringLiteral("、"));
    }
    if (!names.isEmpty())
        RecordAlone(directory, ToolEntry(JournalEvent::Upgraded, FolderTarget(directory),
                                         FieldPairDetails(names, values)));
    Say(journalMissing
            ? QStringLiteral("已在 %1 建好日志表 %2").arg(directory, JournalTable().FileName())
            : QStringLiteral("%1 已有，不用添加").arg(journal));
    // Another run may have added the columns since they were looked at.
    if (added.isEmpty())
        Say(columnsThere);
    else
        Say(QStringLiteral("已在 %1 中加上账户状态列：%2")
                .arg(file, added.join(QStringLiteral("、"))));
}
} // namespace

void RunUpgrade(const Arguments &args) {
    const QString directory = TargetDirectory(args, false);
    if (OpenServerOf(directory))
        RunServerUpgrade(args, directory);
    else
        UpgradeTableFiles(args, directory);
}

} // namespace admin
