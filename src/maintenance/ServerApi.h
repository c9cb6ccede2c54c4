#pragma once

#include "postgres/ApiFunctions.h"

#include <QByteArrayList>
#include <QString>
#include <QStringList>

// The statements that make what the server holds, from the SQL files in sql/.
//
// What the server holds so that a workstation's role can do nothing but call functions:
// the tables belong to an owner role that no workstation uses, and the workstation role
// may only run a few functions that run as that owner (SECURITY DEFINER). They check the
// password on the server, hand out a session bound to the calling connection, check the
// session and the operator's rights at every call, and never return a password hash.
//
// The functions also write the journal ("日志", beside the three tables) in the transaction
// of each change they make, and serve it to operators who may enter 系统维护; a workstation
// has no right on it at all.
//
// Three schemas take part: the tables schema (the three tables, the journal and the write
// counter), the accounts schema (where operators sign in and take their rights from, with
// the sessions, the settings and the private functions; on a real server the tables
// schema itself) and the schema of the granted functions, the tables schema's name +
// "_api", with the journal's helpers beside them.
namespace postgres {

// The language the password check is written in, made when missing.
QByteArrayList LanguageStatements();
// Sets the setting renshi.nacl to 'yes' when PL/Python can import nacl.pwhash, else 'no'.
QByteArray NaclProbeStatement();

// The owner role, made NOLOGIN when missing, with the right to see the calling
// connection's start (pg_read_all_stats) from inside its functions.
QByteArrayList OwnerRoleStatements(const QString &owner);

// The sessions, the settings, and the private functions (the owner's alone): the password
// check "核对口令", the token maker "新令牌", the session check "查会话" with the sessions
// bound to the calling backend ("连接会话"), the helpers that name a served table ("查表"),
// a column's type ("查列") and the values of a row as text ("值列"), and those that write
// the journal's details as JournalText.cpp does ("权限变更文", "字段对文", "字段变更文").
QByteArrayList AccountStatements(const QString &accounts);
// The version of the functions this program makes, recorded in the settings ("设置") as
// "函数版本"; servers whose functions an earlier version made have none or a lower one.
// 3: the functions write the journal and serve it (journal_count, journal_rows), sign-in
// names the system user (sign_in_as), and "口令" reads '*' where a password is set.
// 4: the same, each change's journal row written with statements that keep their plans
// (upgrade also makes the write-counting trigger function anew).
// 5: the same, checked against the present and refused inside repeatable read or
// serializable transactions; the forced change held by the server; only the program's own
// hash parameters for new hashes; the account rules on the generic writes; at most 8 live
// sessions per operator, each ended only by its own backend; the journal's texts with
// control characters escaped; a lock waited for 2 seconds at most.
inline constexpr int kFunctionsVersion = 5;
// Records kFunctionsVersion in the settings of `accounts`.
QByteArray FunctionsVersionStatement(const QString &accounts);
// Drops the private functions of `accounts` and the schema `api` with everything in it,
// and makes them anew as this version has them, the private ones owned by `owner`; the
// tables, the sessions (given the columns this version keeps there) and the settings stay. The
// caller hands `api` to the owner and grants its functions again.
QByteArrayList RemadeFunctionStatements(const QString &tables, const QString &accounts,
                                        const QString &api, const QString &owner);
// The schema `api` and the functions a workstation calls on the tables of `tables`,
// signing in through `accounts`, with the journal's helpers that they call (never granted);
// each one's EXECUTE revoked from PUBLIC at once. They record their changes in the journal
// of `tables` where it has one.
QByteArrayList ApiStatements(const QString &tables, const QString &accounts, const QString &api);

// Hands the schemas and everything in them to `owner`, and revokes every privilege of
// every other role (PUBLIC included) on them: the schemas, their tables and sequences
// (column privileges go with the table's) and their functions.
QByteArrayList OwnershipStatements(const QStringList &schemas, const QString &owner);
// The workstation role `role` may use `api` and run its functions, nothing more; nobody
// may make temporary tables or functions in the database by default.
QByteArrayList ApiGrantStatements(const QString &api, const QString &role);
// The granted functions, as "name(argument types)".
QStringList ApiFunctions();

// Where `role` could make an object: the schemas in which it may create, "数据库" when it
// may create schemas, "临时表" when it may make temporary ones; one row each.
QByteArray CreatableStatement(); // $1: the role

} // namespace postgres
