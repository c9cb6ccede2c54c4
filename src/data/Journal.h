#pragma once

#include "Schema.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

// The journal: one row per event (a sign-in, a change of rights or of an account, a
// backup), kept in a fourth table "日志" beside the other three (日志.db on the files, the
// same table on a server). Never a password or a hash.
//
// A data directory without a journal (an earlier version's, or tables made by hand) works
// as before: nothing is recorded and nothing says so, except 数据浏览 and `renshi-admin
// list`, which name `renshi-admin upgrade`. The program never creates the journal.
//
// A change of rights or of an account is stored together with its record or not at all:
// on the files both are one commit of the changed table's file, the record moving into the
// journal moments later (sqlite/WaitingRecords.h); on a server one
// transaction holds both, and where a desk reaches the server only through its functions
// the server writes the record itself.

// 日志: 时间 VARCHAR(24) (UTC, "2026-12-17T15:32:36.123Z"), 工作站 VARCHAR(64) (host name),
// 系统用户 VARCHAR(64), 操作员 VARCHAR(64) (who acted; for a sign-in the job number typed,
// "renshi-admin" for the tool), 事件 VARCHAR(16), 对象 VARCHAR(64) (a job number, an
// identity number, a folder), 内容 TEXT (at most kJournalDetailsLimit characters).
// Indexes: 操作员 COLLATE NOCASE, 事件, 时间.
const TableDef &JournalTable();
inline constexpr int kJournalDetailsLimit = 4000;

namespace JournalCol {
inline const QString Time = QStringLiteral("时间");
inline const QString Workstation = QStringLiteral("工作站");
inline const QString SystemUser = QStringLiteral("系统用户");
inline const QString Operator = QStringLiteral("操作员");
inline const QString Event = QStringLiteral("事件");
inline const QString Target = QStringLiteral("对象");
inline const QString Details = QStringLiteral("内容");
} // namespace JournalCol

// The events, by the names the journal keeps.
namespace JournalEvent {
inline const QString SignedIn = QStringLiteral("登录成功");
inline const QString SignInFailed = QStringLiteral("登录失败");
inline const QString SignInRefused = QStringLiteral("登录受限"); // refused by the limit, unchecked
inline const QString Locked = QStringLiteral("工号锁定"); // the failure that locked the account
inline const QString SignedOut = QStringLiteral("退出登录");
inline const QString PasswordChanged = QStringLiteral("修改口令"); // also the forced change
inline const QString PasswordReset = QStringLiteral("重设口令");
inline const QString OperatorAdded = QStringLiteral("新增工号");
inline const QString OperatorChanged = QStringLiteral("修改工号");
inline const QString OperatorUnlocked = QStringLiteral("解锁工号");
inline const QString OperatorDeleted = QStringLiteral("删除工号");
inline const QString IdentityAdded = QStringLiteral("新增身份");
inline const QString IdentityChanged = QStringLiteral("修改身份");
inline const QString IdentityDeleted = QStringLiteral("删除身份");
inline const QString PermissionsChanged = QStringLiteral("修改权限");
inline const QString BackedUp = QStringLiteral("数据备份");
inline const QString Restored = QStringLiteral("数据恢复");
inline const QString LegacyImported = QStringLiteral("导入旧表");
inline const QString Migrated = QStringLiteral("迁移到服务器");
inline const QString Upgraded = QStringLiteral("升级表");
inline const QString Pruned = QStringLiteral("清理日志");
inline const QString PersonAdded = QStringLiteral("新增档案");
inline const QString PersonChanged = QStringLiteral("修改档案");
inline const QString PersonRemoved = QStringLiteral("删除档案");
inline const QString DictionaryChanged = QStringLiteral("修改字典");
} // namespace JournalEvent

// What is recorded; the time, the workstation and the system user are added when it is
// written (on a server through its functions, by the server from the session).
struct JournalEntry {
    QString operatorNo; // empty: the operator this process acts for (SetJournalOperator)
    QString event;
    QString target;
    QString details;
};

// Who this process acts for, from the sign-in on ("renshi-admin" for the tool); empty
// before any sign-in and after signing out.
void SetJournalOperator(const QString &operatorNo);
QString JournalOperator();

// The details of the events that change rows, the same text on every store (the server's
// functions write it alike). Values read "True", "False" or "空" for a flag, the text
// otherwise; pairs are joined by "；".
//   修改权限: "人事档案：False→True；报表打印：True→True；…" all six flags in table order.
//   新增身份 / 删除身份: "名称：X".            修改身份: "编号：A→B；名称：X→Y" (changed ones).
//   新增工号 / 删除工号: "姓名：X；身份：L1 名称".
//   修改工号: "姓名：X→Y；身份：L1→L2" (changed ones).
QString PermissionChangeDetails(const QStringList &before, const QStringList &after);
QString FieldPairDetails(const QStringList &names, const QStringList &values);
QString FieldChangeDetails(const QStringList &names, const QStringList &before,
                           const QStringList &after);

// Whether the data directory `directory` has a journal. Throws EDatabaseError when the
// store cannot be asked.
bool HasJournal(const QString &directory);

// Records `entry` in the journal of `directory` on its own (events not tied to a write of
// the tables: a sign-out, a backup). Nothing happens without a journal. Throws
// EJournalError (an EDatabaseError) naming the journal when it exists but cannot be
// written, or EDatabaseError when the store cannot be reached.
void RecordAt(const QString &directory, const JournalEntry &entry);

// Reading the journal (数据浏览, `renshi-admin journal`). On a desk that reaches the server
// only through its functions it needs a session whose operator may enter 系统维护.
struct JournalFilter {
    QString operatorNo; // whole text, ASCII letter case ignored; empty: everyone
    QString event;      // whole text; empty: every event
    QDateTime since;    // inclusive; invalid: no bound
    QDateTime until;    // exclusive; invalid: no bound
};
struct JournalRow {
    QString time, workstation, systemUser, operatorNo, event, target, details;
};
class JournalReader {
public:
    virtual ~JournalReader() = default;
    // The rows the filter lets through, as they stood when the journal was opened: rows
    // recorded since are not among them, so that positions stay put.
    virtual int Count() = 0;
    // Up to `count` of them from `position` on, newest first (position 0 is the newest);
    // oldest first when `oldestFirst`.
    virtual QVector<JournalRow> Rows(int position, int count, bool oldestFirst = false) = 0;
};
// Throws EDatabaseError when there is no journal ("…没有日志表，请用 renshi-admin upgrade
// 添加" naming the directory), or it cannot be read.
std::unique_ptr<JournalReader> OpenJournal(const QString &directory, const JournalFilter &filter);
