#include "AccountState.h"

#include "DataStore.h"
#include "Errors.h"
#include "Schema.h"

#include <QFileInfo>

namespace admin {

namespace {
// The columns of `wanted` that `table` lacks, refused as one message saying what for.
void RequireColumns(TTable &table, const QString &directory, const QStringList &wanted,
                    const QString &purpose) {
    const QStringList missing = MissingAccountState(table);
    for (const QString &column : wanted) {
        if (missing.contains(column))
            throw ToolError(QStringLiteral("%1，%2；%3；什么也没有改")
                                .arg(AccountStateMissingText(PersonnelShown(directory), missing),
                                     purpose, UpgradeHint()));
    }
}
} // namespace

QStringList MissingAccountState(TTable &table) {
    QStringList missing;
    for (const ColumnDef &column : AccountStateColumns()) {
        if (!table.FindField(column.name))
            missing << column.name;
    }
    return missing;
}

QString AccountStateMissingText(const QString &where, const QStringList &missing) {
    return QStringLiteral("%1 缺少账户状态列（%2）").arg(where, missing.join(QStringLiteral("、")));
}

QString UpgradeHint() {
    return QStringLiteral("renshi-admin upgrade 可以加上");
}

QString PersonnelShown(const QString &directory) {
    if (const std::unique_ptr<DataStore> server = OpenServerOf(directory))
        return server->TableShown(PersonnelTable());
    return directory + PersonnelTable().FileName();
}

RowValues StateOfNewPassword(TTable &table, const QString &directory, bool mustChange) {
    if (mustChange)
        RequireColumns(table, directory, {Col::MustChange}, QStringLiteral("记不下须改口令"));
    RowValues state;
    if (table.FindField(Col::MustChange))
        state.append({Col::MustChange, mustChange});
    if (table.FindField(Col::Failures))
        state.append({Col::Failures, QStringLiteral("0")});
    if (table.FindField(Col::WaitUntil))
        state.append({Col::WaitUntil, QString()});
    return state;
}

RowValues StateOfUnlocked(TTable &table, const QString &directory) {
    RequireColumns(table, directory, {Col::Failures, Col::WaitUntil},
                   QStringLiteral("没有失败次数和锁定可清"));
    return {{Col::Failures, QStringLiteral("0")}, {Col::WaitUntil, QString()}};
}

} // namespace admin
