#include "ImportLegacyPlan.h"

#include "Errors.h"

#include <QDir>
#include <QRegularExpression>

namespace admin {

using legacy::FieldType;

QString SqlTypeFor(const legacy::Field &field) {
    switch (field.type) {
    case FieldType::Alpha:
        return QStringLiteral("VARCHAR(%1)").arg(field.size);
    case FieldType::Logical:
        return QStringLiteral("BOOLEAN");
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::AutoIncrement:
        return QStringLiteral("INTEGER");
    case FieldType::Number:
    case FieldType::Money:
        return QStringLiteral("REAL");
    case FieldType::Bcd:
        // No declared type: REAL where it keeps every digit, else the exact text, each kept
        // as written. A declared NUMERIC would turn that text back into a lossy REAL.
        return QString();
    case FieldType::Date:
        return QStringLiteral("DATE");
    case FieldType::Time:
        return QStringLiteral("TIME");
    case FieldType::Timestamp:
        return QStringLiteral("TIMESTAMP");
    case FieldType::Memo:
    case FieldType::FormattedMemo:
        return QStringLiteral("TEXT");
    case FieldType::Blob:
    case FieldType::Ole:
    case FieldType::Graphic:
    case FieldType::Bytes:
        return QStringLiteral("BLOB");
    }
    return QStringLiteral("BLOB");
}

namespace {
int DeclaredWidth(const QString &type) {
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("\\((\\d+)\\)")).match(type);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}
} // namespace

ImportPlan PlanImport(const TableDef &layout, const legacy::Header &old, const QString &oldPath) {
    ImportPlan plan;
    plan.def = layout;
    plan.def.columns.clear();
    const QString table = QDir::toNativeSeparators(oldPath);
    QVector<bool> used(old.fields.size(), false);
    const bool personnel = layout.stem == PersonnelTable().stem;
    for (const ColumnDef &column : layout.columns) {
        if (personnel && IsAccountStateColumn(column.name)) {
            if (column.name == Col::MustChange)
                plan.mustChangeColumn = int(plan.columns.size());
            if (column.name == Col::Failures)
                plan.failuresColumn = int(plan.columns.size());
            plan.columns.append({column.name, column.type, -1, FieldType::Alpha, true});
            continue;
        }
        int found = -1;
        for (qsizetype i = 0; i < old.fields.size() && found < 0; ++i) {
            if (old.fields[i].name.compare(column.name, Qt::CaseInsensitive) == 0)
                found = int(i);
        }
        if (found < 0)
            throw ToolError(QStringLiteral("旧表 %1 缺少列“%2”，无法转换").arg(table, column.name));
        const legacy::Field &field = old.fields[found];
        const bool flag = column.type == QLatin1String("BOOLEAN");
        const FieldType wanted = flag ? FieldType::Logical : FieldType::Alpha;
        if (field.type != wanted)
            throw ToolError(QStringLiteral("旧表 %1 的列“%2”是%3，装不下本系统的值（应为%4）")
                                .arg(table, column.name, legacy::TypeName(field.type),
                                     legacy::TypeName(wanted)));
        used[found] = true;
        ImportColumn imported{column.name, column.type, found, field.type, true};
        const int width = DeclaredWidth(column.type);
        if (!flag && width > 0 && field.size > width) {
            // Cutting the old values to the default width would lose text.
            imported.type = QStringLiteral("VARCHAR(%1)").arg(field.size);
            plan.notes << QStringLiteral("列“%1”按旧表的宽度 %2 建（默认 %3）")
                              .arg(column.name)
                              .arg(field.size)
                              .arg(width);
        }
        if (column.name == Col::Password)
            plan.passwordColumn = int(plan.columns.size());
        if (column.name == Col::JobNo && personnel)
            plan.jobNumberColumn = int(plan.columns.size());
        plan.columns.append(imported);
    }
    for (qsizetype i = 0; i < old.fields.size(); ++i) {
        if (used[i])
            continue;
        const legacy::Field &field = old.fields[i];
        // Two columns of one name cannot be made; the account state is this system's own.
        if (personnel && IsAccountStateColumn(field.name))
            throw ToolError(QStringLiteral("旧表 %1 的列“%2”与本系统的账户状态列同名，无法转换")
                                .arg(table, field.name));
        plan.columns.append({field.name, SqlTypeFor(field), int(i), field.type, false});
        const QString type = SqlTypeFor(field);
        plan.keptColumns << (type.isEmpty() ? QStringLiteral("%1（无声明类型）").arg(field.name)
                                            : QStringLiteral("%1 %2").arg(field.name, type));
    }
    for (const ImportColumn &column : plan.columns)
        plan.def.columns.append({column.name, column.type});
    return plan;
}

} // namespace admin
