#pragma once

#include <QString>
#include <QStringList>

// The function groups of the permission table ("人事档案", "信息查询", "报表打印",
// "系统维护", …): whether an identity's row reads other than "False" for one of them, read
// from the table as it stands at the call, never kept, so that a right taken away holds
// from the next use on. Without a row, or without the group's column, it does not.
namespace group {
inline const QString Personnel = QStringLiteral("人事档案");
inline const QString Queries = QStringLiteral("信息查询");
inline const QString Reports = QStringLiteral("报表打印");
inline const QString Maintenance = QStringLiteral("系统维护");
} // namespace group

class TTable;

// Whether the row of `permissions` (the permission table, open) for the identity numbered
// `levelNo` (letter case ignored) reads other than "False" for one of `groups`.
bool PermissionRowHolds(TTable &permissions, const QString &levelNo, const QStringList &groups);

// Whether the identity numbered `levelNo` (letter case ignored) may enter one of `groups`.
// Throws EDatabaseError when the permission table cannot be read.
bool IdentityHolds(const QString &directory, const QString &levelNo, const QStringList &groups);

// The same for the operator with job number `jobNo` (letter case ignored), by the identity
// the personnel table gives them now; an operator not there holds nothing.
bool OperatorHolds(const QString &directory, const QString &jobNo, const QStringList &groups);
