#include "ColumnTypes.h"
#include "Commands.h"
#include "Errors.h"
#include "Exceptions.h"
#include "MaintenanceRight.h"
#include "Rows.h"
#include "ToolJournal.h"

#include <QSet>

namespace admin {

namespace {

const QString kMaintenanceFlag = QStringLiteral("系统维护");

QStringList FlagColumns() {
    QStringList names;
    const auto &columns = PermissionTable().columns;
    for (qsizetype i = 1; i < columns.size(); ++i)
        names << columns[i].name;
    return names;
}

// "列=值" with a flag column and True, False or 空 (no value).
ColumnValue ParseAssignment(const QString &text) {
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals <= 0)
        throw UsageError(QStringLiteral("“%1”不是 列=值 的形式").arg(text));
    const QString column = text.left(equals);
    const QString value = text.mid(equals + 1);
    if (!FlagColumns().contains(column))
        throw UsageError(QStringLiteral("没有权限列“%1”；可用的列：%2")
                             .arg(column, FlagColumns().join(QLatin1Char(' '))));
    if (value == QStringLiteral("空"))
        return {column, QVariant()};
    if (const std::optional<QVariant> flag = FlagFromTypedText(value))
        return {column, *flag};
    throw UsageError(QStringLiteral("“%1”的值“%2”不是 True、False 或 空").arg(column, value));
}

// The current row's flags in table order: "True", "False" or empty for no value.
QStringList FlagValuesOfCurrentRow(TTable &table) {
    QStringList values;
    for (const QString &column : FlagColumns())
        values << table.FieldByName(column).AsString();
    return values;
}

QString FlagsOfCurrentRow(TTable &table) {
    QStringList parts;
    for (const QString &column : FlagColumns()) {
        const QString text = table.FieldByName(column).AsString();
        parts << column + QLatin1Char('=') + (text.isEmpty() ? QStringLiteral("空") : text);
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

void RunAddIdentity(const Arguments &args) {
    const QString directory = TargetDirectory(args, false);
    const QString number = args.positional[0];
    if (number.isEmpty())
        throw ToolError(QStringLiteral("身份编号不能为空"));

    auto table = OpenForWriting(directory, IdentityTable());
    const RowValues row = {{Col::IdentityNo, number}, {Col::IdentityName, args.positional[1]}};
    CheckRow(*table, row);
    InWriteTransaction(*table, [&] {
        if (HasRow(*table, Col::IdentityNo, number))
            throw ToolError(QStringLiteral("身份编号 %1 已经有了（%2，不分大小写）；什么也没有改")
                                .arg(number, table->FieldByName(Col::IdentityNo).AsString()));
        AppendRow(*table, row);
        RecordWithWrite(*table,
                        ToolEntry(JournalEvent::IdentityAdded, number,
                                  FieldPairDetails({Col::IdentityName}, {args.positional[1]})));
    });
    Say(QStringLiteral("已添加身份 %1 %2").arg(number, args.positional[1]));
}

namespace {
// The rule of 工号管理 and the permission window: some operator must still be able to
// enter 系统维护 afterwards, where one can now.
void RefuseTakingTheLastMaintenance(const QString &directory, const QString &number,
                                    const RowValues &flags) {
    for (const ColumnValue &flag : flags) {
        if (flag.column != kMaintenanceFlag)
            continue;
        const QString value = flag.value.isNull()   ? QString()
                              : flag.value.toBool() ? QStringLiteral("True")
                                                    : QStringLiteral("False");
        bool takes = false;
        try {
            takes = MaintenanceRight(directory).FlagTakesTheLast(number, value);
        } catch (const Exception &e) {
            throw ToolError(WithSystemReason(e));
        }
        if (takes)
            throw ToolError(kLastMaintenanceRefusal + QStringLiteral("；什么也没有改"));
    }
}
} // namespace

void RunSetPermissions(const Arguments &args) {
    const QString directory = TargetDirectory(args, false);
    const QString number = args.positional[0];
    if (number.isEmpty())
        throw ToolError(QStringLiteral("权限编号不能为空"));
    RowValues flags;
    QSet<QString> seen;
    for (qsizetype i = 1; i < args.positional.size(); ++i) {
        ColumnValue assignment = ParseAssignment(args.positional[i]);
        if (seen.contains(assignment.column))
            throw UsageError(QStringLiteral("列“%1”给了两次").arg(assignment.column));
        seen.insert(assignment.column);
        flags << assignment;
    }

    auto table = OpenForWriting(directory, PermissionTable());
    RefuseTakingTheLastMaintenance(directory, number, flags);
    bool existed = false;
    InWriteTransaction(*table, [&] {
        // The first matching row is the one the main window reads.
        existed = HasRow(*table, Col::PermissionNo, number);
        // A new row had no flags before: each reads "空".
        const QStringList before = existed ? FlagValuesOfCurrentRow(*table) : QStringList();
        if (existed) {
            UpdateCurrentRow(*table, flags);
        } else {
            RowValues row = {{Col::PermissionNo, number}};
            row << flags;
            AppendRow(*table, row);
        }
        RecordWithWrite(*table,
                        ToolEntry(JournalEvent::PermissionsChanged,
                                  table->FieldByName(Col::PermissionNo).AsString(),
                                  PermissionChangeDetails(before, FlagValuesOfCurrentRow(*table))));
    });
    Say(QStringLiteral("%1权限行 %2：%3")
            .arg(existed ? QStringLiteral("已修改") : QStringLiteral("已新建"),
                 table->FieldByName(Col::PermissionNo).AsString(), FlagsOfCurrentRow(*table)));
}

} // namespace admin
