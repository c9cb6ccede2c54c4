#include "Schema.h"

namespace {
ColumnDef Text(const QString &name, int width) {
    return {name, QStringLiteral("VARCHAR(%1)").arg(width)};
}
ColumnDef Flag(const QString &name) {
    return {name, QStringLiteral("BOOLEAN")};
}
ColumnDef Integer(const QString &name) {
    return {name, QStringLiteral("INTEGER")};
}
} // namespace

QString StoredTimeText(const QDateTime &time) {
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

const QVector<ColumnDef> &AccountStateColumns() {
    static const QVector<ColumnDef> columns{Flag(Col::MustChange), Integer(Col::Failures),
                                            Text(Col::WaitUntil, 24), Text(Col::LastSignIn, 24),
                                            Text(Col::LastWorkstation, 64)};
    return columns;
}

bool IsAccountStateColumn(const QString &name) {
    for (const ColumnDef &column : AccountStateColumns()) {
        if (column.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

const TableDef &PersonnelTable() {
    static const TableDef def{QStringLiteral("人员"),
                              QVector<ColumnDef>{Text(Col::JobNo, 10), Text(Col::Password, 128),
                                                 Text(Col::Name, 20), Text(Col::LevelNo, 10),
                                                 Text(Col::LevelName, 20)} +
                                  AccountStateColumns(),
                              {Col::JobNo}};
    return def;
}

const TableDef &IdentityTable() {
    static const TableDef def{QStringLiteral("身份"),
                              {Text(QStringLiteral("编号"), 10), Text(QStringLiteral("名称"), 20)},
                              {QStringLiteral("编号")}};
    return def;
}

const TableDef &PermissionTable() {
    static const TableDef def{QStringLiteral("权限"),
                              {Text(Col::PermissionNo, 10), Flag(QStringLiteral("人事档案")),
                               Flag(QStringLiteral("报表打印")), Flag(QStringLiteral("工资管理")),
                               Flag(QStringLiteral("系统维护")), Flag(QStringLiteral("信息查询")),
                               Flag(QStringLiteral("人员管理"))},
                              {Col::PermissionNo}};
    return def;
}

QVector<TableDef> AllTables() {
    return {PersonnelTable(), IdentityTable(), PermissionTable()};
}
