#pragma once

#include "Table.h"

#include <QHash>
#include <optional>

// Which identities may enter 系统维护, where the operators' accounts are kept: those whose
// permission row (its "权限编号" the identity's number, letter case ignored) has "系统维护"
// other than "False", as the main window shows the group. Without such a row, may not.
// What a change refused by that rule says, in 工号管理 and the permission window alike.
inline const QString kLastMaintenanceRefusal =
    QStringLiteral("至少要保留一个能进入系统维护的工号!");

class MaintenanceRight {
public:
    explicit MaintenanceRight(const QString &directory);

    bool MayEnter(const QString &levelNo);

    // Whether the change of the operator's row current in `people` to identity `newLevelNo`,
    // or its removal (nothing), would leave no operator who may enter 系统维护 where the
    // operator may enter it now. Reads every row of `people`.
    bool TakesTheLast(TTable &people, const std::optional<QString> &newLevelNo);

    // Whether giving the permission row `number` (letter case ignored) `newFlag` as its
    // "系统维护" ("True", "False" or empty for no value) would leave no operator who may
    // enter 系统维护 where one may now. Reads every row of the personnel table.
    bool FlagTakesTheLast(const QString &number, const QString &newFlag);

private:
    TTable permissions_;
    QString directory_;
    QHash<QString, bool> known_; // by the lower-case number
};
