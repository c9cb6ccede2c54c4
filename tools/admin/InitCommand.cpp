#include "Commands.h"
#include "Errors.h"
#include "RowStore.h"
#include "Rows.h"
#include "Schema.h"

#include <QFileInfo>

namespace admin {

void RunInit(const Arguments &args) {
    const QString directory = TargetDirectory(args, true);

    if (QFileInfo::exists(directory + kServerFileName))
        throw ToolError(QStringLiteral("%1 里有服务文件 %2，表在服务器上；请用 server-init 建表")
                            .arg(directory, kServerFileName));
    QStringList existing;
    for (const TableDef &def : AllTables()) {
        if (QFileInfo::exists(directory + def.FileName()))
            existing << def.FileName();
    }
    if (!existing.isEmpty())
        throw ToolError(QStringLiteral("%1 里已有 %2；init 不覆盖已有的表，什么也没有建")
                            .arg(directory, existing.join(QStringLiteral("、"))));

    CreateTableFiles(directory, AllTables());
    Say(QStringLiteral("已在 %1 建好 人员.db、身份.db、权限.db").arg(directory));
}

} // namespace admin
