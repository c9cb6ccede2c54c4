#include "Commands.h"
#include "Errors.h"
#include "Exceptions.h"
#include "Password.h"
#include "Printable.h"
#include "Rows.h"
#include "Schema.h"
#include "Table.h"

namespace admin {

namespace {

// What the list shows of a "口令" value: whether a password is set, never the hash; a
// value that matches no password (not a hash, or one whose cost settings are refused)
// is marked, since that operator cannot sign in.
QString PasswordMark(const QString &stored) {
    switch (ClassifyStoredPassword(stored)) {
    case StoredPassword::None:
        return QStringLiteral("（无）");
    case StoredPassword::Hash:
        return QStringLiteral("（已设）");
    case StoredPassword::Unusable:
        break;
    }
    return QStringLiteral("（无效，不能登录）");
}

// Prints every row of one table, column by column, in table order, every name and value
// escaped for the terminal. The password column shows only whether a password is set.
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
                text = PasswordMark(text);
            cells << Printable(name) + QLatin1Char('=') + Printable(text);
        }
        Say(QStringLiteral("  ") + cells.join(QStringLiteral("  ")));
    }
}

} // namespace

void RunList(const Arguments &args) {
    const QString directory = TargetDirectory(args, false);
    for (const TableDef &def : AllTables())
        ListTable(directory, def);
}

} // namespace admin
