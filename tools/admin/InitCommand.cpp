#include "Commands.h"
#include "DataStore.h"
#include "Errors.h"
#include "JournalFiles.h"
#include "Rows.h"
#include "Schema.h"

#include <QFileInfo>

namespace admin {

void RunInit(const Arguments &args) {
    const QString directory = TargetDirectory(args, true);

    if (const std::unique_ptr<DataStore> server = OpenServerOf(directory))
        throw ToolError(QStringLiteral("%1 里有服务文件 %2，表在服务器上；请用 server-init 建表")
                            .arg(directory, QFileInfo(server->ServiceFile()).fileName()));
    QStringList existing;
    QStringList made;
    for (const TableDef &def : TablesWithJournal()) {
        made << def.FileName();
        if (QFileInfo::exists(directory + def.FileName()))
            existing << def.FileName();
    }
    // The three tables of an earlier version without the journal: upgrade adds it.
    const bool earlierVersion =
        existing.size() == AllTables().size() && !existing.contains(JournalFile(QString()));
    if (!existing.isEmpty())
        throw ToolError(QStringLiteral("%1 里已有 %2；init 不覆盖已有的表，什么也没有建%3")
                            .arg(directory, existing.join(QStringLiteral("、")),
                                 earlierVersion
                                     ? QStringLiteral("（早先版本的表可用 renshi-admin upgrade "
                                                      "加上日志表）")
                                     : QString()));

    CreateTableFiles(directory, TablesWithJournal());
    Say(QStringLiteral("已在 %1 建好 %2").arg(directory, made.join(QStringLiteral("、"))));
}

} // namespace admin
