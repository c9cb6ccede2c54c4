#include "MaintenanceRight.h"

#include "Exceptions.h"
#include "GroupRight.h"
#include "Schema.h"
#include "SqlText.h"

namespace {
// The one flag text that closes a group; "True" and no value leave it open.
const QString kFalse = QStringLiteral("False");
} // namespace

MaintenanceRight::MaintenanceRight(const QString &directory)
    : permissions_(QStringLiteral("Permissions")), directory_(directory) {
    permissions_.SetDatabaseName(directory);
    permissions_.SetTableName(PermissionTable().FileName());
    permissions_.SetReadOnly(true);
}

bool MaintenanceRight::MayEnter(const QString &levelNo) {
    const QString key = AsciiLower(levelNo);
    const auto found = known_.constFind(key);
    if (found != known_.cend())
        return *found;
    const bool may = PermissionRowHolds(permissions_, levelNo, {group::Maintenance});
    known_.insert(key, may);
    return may;
}

bool MaintenanceRight::TakesTheLast(TTable &people, const std::optional<QString> &newLevelNo) {
    if (!MayEnter(people.FieldByName(Col::LevelNo).AsString()))
        return false;
    if (newLevelNo && MayEnter(*newLevelNo))
        return false;
    const int operatorRow = people.RecNo();
    const int levelColumn = people.FieldByName(Col::LevelNo).Index();
    const int rows = people.RecordCount();
    for (int row = 0; row < rows; ++row) {
        if (row != operatorRow && MayEnter(people.DisplayText(row, levelColumn)))
            return false;
    }
    // The grid's reads keep their failure instead of throwing: a row not read is no
    // proof that nobody else may enter.
    if (!people.ReadError().isEmpty())
        throw EDatabaseError(people.ReadError());
    return true;
}

bool MaintenanceRight::FlagTakesTheLast(const QString &number, const QString &newFlag) {
    TTable people(QStringLiteral("Operators"));
    people.SetDatabaseName(directory_);
    people.SetTableName(PersonnelTable().FileName());
    people.SetReadOnly(true);
    people.Open();
    const QString changed = AsciiLower(number);
    const bool mayAfter = newFlag != kFalse;
    const int levelColumn = people.FieldByName(Col::LevelNo).Index();
    const int rows = people.RecordCount();
    bool anyNow = false;
    for (int row = 0; row < rows; ++row) {
        const QString levelNo = people.DisplayText(row, levelColumn);
        const bool now = MayEnter(levelNo);
        if (AsciiLower(levelNo) == changed ? mayAfter : now)
            return false;
        anyNow = anyNow || now;
    }
    if (!people.ReadError().isEmpty())
        throw EDatabaseError(people.ReadError());
    return anyNow;
}
