#pragma once

#include "Exceptions.h"
#include "PersonnelSchema.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <optional>

// The personnel file of one data directory (档案.db and 字典.db on the files, the same
// tables on a server) as the windows, the import, the queries and the printed forms see
// it. No SQL leaves the store: every value is bound, every write is one short transaction
// holding the change, its checks and its journal record, and no read stays open between
// two calls.
//
// Rights are asked at the moment of use, from the signed-in operator's identity as the
// permission table holds it then (on a desk that reaches the server only through its
// functions, the server asks them at the call):
//   reading the file: 人事档案, 信息查询 or 报表打印 other than "False";
//   writing the file: 人事档案 other than "False";
//   writing the dictionaries: 系统维护 other than "False" (reading them needs no right).
// A refusal throws EPersonnelRefused with the message to show.

// The messages the store refuses with, exactly as the windows show them.
namespace personnel::message {
inline const QString MissingTables =
    QStringLiteral("缺少档案表，请运行 renshi-admin upgrade 添加。");
inline const QString FileNoEmpty = QStringLiteral("档案号不能为空!");
inline const QString NameEmpty = QStringLiteral("姓名不能为空!");
inline const QString FileNoExists = QStringLiteral("档案号已存在!");
inline const QString ChangedElsewhere = QStringLiteral("此档案已被其他工作站修改，请重新打开!");
inline const QString CodeInUse = QStringLiteral("此代码正在使用，不能删除!");
inline const QString CodeExists = QStringLiteral("代码已存在!");
inline const QString ShippedCodeFixed = QStringLiteral("标准代码不能修改!");
// The signed-in operator's identity lacks the right: "当前操作员没有“人事档案”权限!"
QString NoRight(const QString &group);
// "此公民身份号码已在档案 X 中!" with the other record's 档案号.
QString CitizenNumberTaken(const QString &otherFileNo);
// A value wider than its column: "X太长，最多 N 个字节!", as 工号管理 words it.
QString TooLong(const QString &columnName, int width);
} // namespace personnel::message

// A write or read the store refused: the message is the one to show as it stands.
class EPersonnelRefused : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// The data directory has no personnel file (a data set of an earlier version): the message
// is personnel::message::MissingTables.
class EPersonnelMissing : public EDatabaseError {
public:
    EPersonnelMissing() : EDatabaseError(personnel::message::MissingTables) {}
};

// The citizen number as lists and the journal show it: the first 6 and the last 4
// characters, those between as '*' ("110105********002X"); a text of 10 characters or
// fewer is all stars.
QString MaskedCitizenNumber(const QString &number);

// What the list shows of one person.
struct PersonListRow {
    QString fileNo;        // 档案号
    QString name;          // 姓名
    QString sex;           // 性别's code
    QString birthDate;     // 出生日期, ISO text
    QString department;    // 部门's code
    QString currentPost;   // 现任职务
    QString status;        // 人员状态's code
    QString citizenNumber; // 公民身份号码 in full: the caller masks it (MaskedCitizenNumber)
};

// Which people the list holds.
struct PersonListFilter {
    // Empty: everyone. Otherwise a person whose 档案号 starts with it (letter case
    // ignored), whose 姓名 starts with it, whose 姓名拼音 (with or without its spaces) or
    // 拼音缩写 starts with it (letter case ignored), or whose 公民身份号码 starts with it
    // (x and X alike). Spaces around it are ignored.
    QString search;
    // Empty: every department. Otherwise the 部门 codes to take, each whole (the caller
    // gives a department with those of its subtree).
    QStringList departments;
    // False: only those whose 人员状态 is 在职 (code "1"); true: every status, none
    // included.
    bool everyStatus = false;
};

// The people of a filter, ordered by 姓名拼音 then 档案号, as they stood when the list was
// made: later writes show in a new list. Rows are read in blocks as they are asked for, so
// that a list over a million people costs what the rows shown cost.
class PersonList {
public:
    virtual ~PersonList() = default;
    virtual int Count() = 0;
    // The row at `position`; nullptr outside 0..Count()-1. Valid until the next call.
    virtual const PersonListRow *RowAt(int position) = 0;
    // The position of the person with `fileNo` (letter case ignored), -1 when not listed.
    virtual int PositionOf(const QString &fileNo) = 0;
};

// A dictionary's entries (字典.db).
class DictionaryStore {
public:
    virtual ~DictionaryStore() = default;

    // The names of the dictionaries that have entries, sorted.
    virtual QStringList Dictionaries() = 0;
    // The entries of `dictionary`, retired ones included, in code order.
    virtual QVector<DictionaryEntry> Entries(const QString &dictionary) = 0;

    // Writes, each recorded as "修改字典" (对象 the dictionary's name). `entry.initials` is
    // stored as given (the caller makes it from the name). Refusals: CodeExists,
    // ShippedCodeFixed, CodeInUse, TooLong, NoRight.
    virtual void Add(const DictionaryEntry &entry) = 0;
    // Replaces the entry `entry.dictionary`/`storedCode` with `entry`; a shipped entry's
    // (来源 other than 本单位) code and source stay.
    virtual void Change(const QString &storedCode, const DictionaryEntry &entry) = 0;
    virtual void SetRetired(const QString &dictionary, const QString &code, bool retired) = 0;
    // Only an entry no record uses (its code in a column coded by `dictionary`).
    virtual void Remove(const QString &dictionary, const QString &code) = 0;
};

class PersonnelStore {
public:
    virtual ~PersonnelStore() = default;

    // Whether the files (or the role) allow reading only: writes then fail with the
    // engine's message naming the file.
    virtual bool ReadOnly() const = 0;

    virtual std::unique_ptr<PersonList> List(const PersonListFilter &filter) = 0;

    // The person with `fileNo` (letter case ignored) with the rows below and the photo;
    // nothing when there is none.
    virtual std::optional<PersonRecord> Read(const QString &fileNo) = 0;

    // Stores a new person with the rows below; `record.version` is set to the stored
    // counter. The values are stored as given: the caller has checked them by the domain's
    // rules and made 姓名拼音 and 拼音缩写 (src/personnel); the store refuses an empty
    // 档案号 or 姓名, a value wider than its column, and FileNoExists or
    // CitizenNumberTaken, checked in the write's transaction. Recorded as "新增档案".
    virtual void Insert(PersonRecord &record) = 0;
    // Replaces the person stored as `storedFileNo` with `record` (which may carry a new
    // 档案号), rows below and photo included, if its change counter still reads
    // `record.version`; else ChangedElsewhere and nothing is written (also when the person
    // is gone). Sets `record.version` to the new counter. Nothing is written when nothing
    // differs. Recorded as "修改档案" with each changed field.
    virtual void Update(const QString &storedFileNo, PersonRecord &record) = 0;
    // Removes the person with the rows below, if the counter still reads `version`; else
    // ChangedElsewhere. Recorded as "删除档案".
    virtual void Remove(const QString &fileNo, qint64 version) = 0;

    // Whether some person or row below uses `code` of `dictionary`.
    virtual bool CodeInUse(const QString &dictionary, const QString &code) = 0;

    virtual DictionaryStore &Dictionaries() = 0;
};

// Whether `directory` holds the personnel file (both files, or the server's tables).
// Throws EDatabaseError when the store cannot be asked.
bool HasPersonnelFile(const QString &directory);

// The personnel file of `directory`, acting for the signed-in operator `operatorJobNo`
// (whose identity's permission row the rights are read from at each use). Throws
// EPersonnelMissing without the files, EDatabaseError naming the file when one is damaged
// or unreadable (nothing is changed then).
std::unique_ptr<PersonnelStore> OpenPersonnelStore(const QString &directory,
                                                   const QString &operatorJobNo);
