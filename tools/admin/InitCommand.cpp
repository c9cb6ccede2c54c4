#include "Commands.h"
#include "Errors.h"
#include "Exceptions.h"
#include "Schema.h"

#include <QFile>
#include <QFileInfo>

namespace admin {

void RunInit(const Arguments &args) {
    const QString directory = TargetDirectory(args, true);

    QStringList existing;
    for (const TableDef &def : AllTables()) {
        if (QFileInfo::exists(directory + def.FileName()))
            existing << def.FileName();
    }
    if (!existing.isEmpty())
        throw ToolError(QStringLiteral("%1 里已有 %2；init 不覆盖已有的表，什么也没有建")
                            .arg(directory, existing.join(QStringLiteral("、"))));

    // All three or none: a half-made data directory would fail later in a confusing way.
    QStringList created;
    try {
        for (const TableDef &def : AllTables()) {
            CreateTableFile(directory, def);
            created << directory + def.FileName();
        }
    } catch (const Exception &e) {
        for (const QString &file : created)
            QFile::remove(file);
        throw ToolError(QStringLiteral("无法在 %1 建表：%2").arg(directory, e.Message()));
    }
    Say(QStringLiteral("已在 %1 建好 人员.db、身份.db、权限.db").arg(directory));
}

} // namespace admin
