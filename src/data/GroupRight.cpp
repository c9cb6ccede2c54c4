#include "GroupRight.h"

#include "Field.h"
#include "Schema.h"
#include "Table.h"

namespace {
const QString kFalse = QStringLiteral("False");
} // namespace

bool PermissionRowHolds(TTable &permissions, const QString &levelNo, const QStringList &groups) {
    permissions.Open();
    if (!permissions.Locate(Col::PermissionNo, levelNo, loCaseInsensitive))
        return false;
    for (const QString &name : groups) {
        const TField *flag = permissions.FindField(name);
        if (flag != nullptr && flag->AsString() != kFalse)
            return true;
    }
    return false;
}

bool IdentityHolds(const QString &directory, const QString &levelNo, const QStringList &groups) {
    TTable permissions(QStringLiteral("Permissions"));
    permissions.SetDatabaseName(directory);
    permissions.SetTableName(PermissionTable().FileName());
    permissions.SetReadOnly(true);
    return PermissionRowHolds(permissions, levelNo, groups);
}

bool OperatorHolds(const QString &directory, const QString &jobNo, const QStringList &groups) {
    TTable people(QStringLiteral("Operators"));
    people.SetDatabaseName(directory);
    people.SetTableName(PersonnelTable().FileName());
    people.SetReadOnly(true);
    people.Open();
    if (jobNo.isEmpty() || !people.Locate(Col::JobNo, jobNo, loCaseInsensitive))
        return false;
    const QString levelNo = people.FieldByName(Col::LevelNo).AsString();
    people.Close();
    return IdentityHolds(directory, levelNo, groups);
}
