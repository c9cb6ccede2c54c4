#include "Commands.h"
#include "Errors.h"
#include "Exceptions.h"
#include "RowStore.h"
#include "Rows.h"
#include "Schema.h"
#include "Table.h"

#include <QFileInfo>

namespace admin {

namespace {

// Prints every row of one table, column by column, in table order. The password column
// shows only whether a password is set.
void ListTable(const QString &directory, const TableDef &def) {
    std::unique_ptr<TTable> opened;
    try {
        opened = OpenForReading(directory, def);
    } catch (const Exception &e) {
        Say(QStringLiteral("%1：无法打开（%2）").arg(def.FileName(), e.Message()));
        return;
    }
    TTable &table = *opened;
    Say(QStringLiteral("%1（%2 行）").arg(def.FileName()).arg(table.RecordCount()));
    for (int row = 0; row < table.RecordCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table.FieldCount(); ++column) {
            const QString &name = table.ColumnName(column);
            QString text = table.DisplayText(row, column);
            if (name.compare(Col::Password, Qt::CaseInsensitive) == 0)
                text = text.isEmpty() ? QStringLiteral("（无）") : QStringLiteral("（已设）");
            cells << name + QLatin1Char('=') + text;
        }
        Say(QStringLiteral("  ") + cells.join(QStringLiteral("  ")));
    }
}

} // namespace

void RunList(const Arguments &args) {
    const QString directory = TargetDirectory(args, false);
    if (QFileInfo::exists(directory + kServerFileName))
        Say(QStringLiteral("存储：数据库服务器，由服务文件 %1 指定")
                .arg(directory + kServerFileName));
    else
        Say(QStringLiteral("存储：%1 中的表文件").arg(directory));
    for (const TableDef &def : AllTables())
        ListTable(directory, def);
}

} // namespace admin
