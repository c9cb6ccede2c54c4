#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

// The default layout of the tables. One SQLite file per table, holding one table named
// after the file's stem; each looked-up column has an index COLLATE NOCASE.
struct ColumnDef {
    QString name;
    QString type; // declared SQL type: "VARCHAR(10)", "BOOLEAN"
};

struct TableDef {
    QString stem; // file stem and SQL table name: "人员"
    QVector<ColumnDef> columns;
    QStringList indexedColumns;      // looked up ignoring letter case
    QStringList orderedColumns = {}; // indexed as stored: whole values and ranges
    // The file keeps its row count in a table "行数" beside it, by triggers, so that the
    // rows are counted without reading them (the journal; the server counts every table).
    bool keepsRowCount = false;

    QString FileName() const { return stem + QStringLiteral(".db"); }
};
// The table, and its one column, that holds a file's kept row count.
inline const QString kRowCountTable = QStringLiteral("行数");

const TableDef &PersonnelTable();  // 人员.db
const TableDef &IdentityTable();   // 身份.db
const TableDef &PermissionTable(); // 权限.db
QVector<TableDef> AllTables();

// Column names the windows use.
namespace Col {
inline const QString JobNo = QStringLiteral("编号");
inline const QString Password = QStringLiteral("口令");
inline const QString Name = QStringLiteral("姓名");
inline const QString LevelNo = QStringLiteral("密级编号");
inline const QString LevelName = QStringLiteral("密级名称");
inline const QString PermissionNo = QStringLiteral("权限编号");
// The identity table's: the identity's number (an operator's 密级编号) and its name.
inline const QString IdentityNo = QStringLiteral("编号");
inline const QString IdentityName = QStringLiteral("名称");
// The account state of the personnel table, absent from tables of earlier versions.
inline const QString MustChange = QStringLiteral("须改口令"); // BOOLEAN: at the next sign-in
inline const QString Failures = QStringLiteral("失败次数"); // INTEGER: consecutive failed sign-ins
// VARCHAR(24): no sign-in before this time (UTC, "2026-12-17T15:32:36.123Z"); empty: none.
// From LockFailures failures on the account is locked until an administrator unlocks it.
inline const QString WaitUntil = QStringLiteral("锁定至");
inline const QString LastSignIn = QStringLiteral("最近登录");        // VARCHAR(24), UTC as above
inline const QString LastWorkstation = QStringLiteral("最近工作站"); // VARCHAR(64): host name
} // namespace Col

// The tables' form of a moment (锁定至, 最近登录, the journal's 时间): UTC with milliseconds,
// "2026-12-17T15:32:36.123Z", so that text order is time order.
QString StoredTimeText(const QDateTime &time);

// The account state's columns, in their order at the end of PersonnelTable(). Each is
// optional: a personnel table without them (an earlier version's, or one made by hand)
// works as before, and `renshi-admin upgrade` adds them.
const QVector<ColumnDef> &AccountStateColumns();
bool IsAccountStateColumn(const QString &name); // letter case ignored

// Creates the table file `directory`/def.FileName() with its table, indexes and kept row
// count (TableDef::keepsRowCount), mode
// 0600 whatever the umask, or 0660 in a directory with the set-group-ID bit (the shared
// data directory); the engine gives its journal the file's mode.
// Refuses (EDatabaseError) when the file exists already.
void CreateTableFile(const QString &directory, const TableDef &def);
