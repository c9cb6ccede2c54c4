#include "AccountState.h"
#include "Commands.h"
#include "Errors.h"
#include "Password.h"
#include "PasswordInput.h"
#include "Rows.h"
#include "ToolJournal.h"

#include "Exceptions.h"
#include "PasswordPolicy.h"

namespace admin {

namespace {

PasswordSource SourceOf(const Arguments &args) {
    if (args.noPassword)
        return PasswordSource::None;
    return args.passwordStdin ? PasswordSource::Stdin : PasswordSource::Terminal;
}

// The stored form of a new password: its hash, or the empty text for none. A password
// the windows would refuse is stored all the same, since the administrator chose it, with
// a warning.
QString StoredPassword(PasswordSource source, const PasswordOwner &owner) {
    QString password = ReadNewPassword(source);
    if (password.isEmpty())
        return QString();
    const PasswordRefusal refusal = FirstRefusal(password, password, owner);
    if (refusal != PasswordRefusal::None)
        Warn(QStringLiteral("注意：这个口令较弱（%1），已照样存下").arg(RefusalMessage(refusal)));
    QString hash = HashPassword(password);
    WipeString(password);
    return hash;
}

// "，下次登录时须设置新口令" after what a command did, when it asked for that.
QString MustChangeNote(bool mustChange) {
    return mustChange ? QStringLiteral("，下次登录时须设置新口令") : QString();
}

QString RequiredJobNo(const Arguments &args) {
    const QString jobNo = args.positional.first();
    if (jobNo.isEmpty())
        throw ToolError(QStringLiteral("工号不能为空"));
    return jobNo;
}

const QString IdentityNo = QStringLiteral("编号");
const QString IdentityName = QStringLiteral("名称");

void RefuseDuplicate(TTable &table, const QString &jobNo) {
    if (HasRow(table, Col::JobNo, jobNo))
        throw ToolError(QStringLiteral("工号 %1 已经有了（%2，不分大小写）；什么也没有改")
                            .arg(jobNo, table.FieldByName(Col::JobNo).AsString()));
}

// An operator's identity number and name must be those of a row of the identity table,
// or the main window finds no permission row for the operator. --force lets the row in
// with a warning instead, as for a table filled by hand.
void CheckIdentity(const QString &directory, const QString &levelNo, const QString &levelName,
                   bool force) {
    const QString forceHint = QStringLiteral("；什么也没有改（确要这样添加请加 --force）");
    auto refuse = [&](const QString &problem) {
        if (!force)
            throw ToolError(problem + forceHint);
        Warn(QStringLiteral("注意：") + problem);
    };
    std::unique_ptr<TTable> identities;
    try {
        identities = OpenForReading(directory, IdentityTable());
    } catch (const Exception &e) {
        refuse(
            QStringLiteral("无法打开身份表核对密级编号 %1：%2").arg(levelNo, WithSystemReason(e)));
        return;
    }
    if (!identities->Locate(IdentityNo, levelNo, loCaseInsensitive)) {
        refuse(QStringLiteral("身份表里没有编号为 %1 的身份").arg(levelNo));
        return;
    }
    const QString stored = identities->FieldByName(IdentityName).AsString();
    if (stored != levelName)
        refuse(QStringLiteral("身份 %1 的名称是“%2”，不是“%3”")
                   .arg(identities->FieldByName(IdentityNo).AsString(), stored, levelName));
}

} // namespace

void RunAddOperator(const Arguments &args) {
    const QString directory = TargetDirectory(args, false);
    const QString jobNo = RequiredJobNo(args);
    const PasswordSource source = SourceOf(args);
    const QString &levelNo = args.positional[2];
    const QString &levelName = args.positional[3];

    auto table = OpenForWriting(directory, PersonnelTable());
    RowValues row = {{Col::JobNo, jobNo},
                     {Col::Name, args.positional[1]},
                     {Col::LevelNo, levelNo},
                     {Col::LevelName, levelName}};
    // Everything is checked before the password is asked for, and checked again in the
    // write transaction, which is taken after the slow hash so that no lock waits on it.
    row += StateOfNewPassword(*table, directory, args.mustChange);
    CheckRow(*table, row);
    RefuseDuplicate(*table, jobNo);
    CheckIdentity(directory, levelNo, levelName, args.force);

    row.append({Col::Password, StoredPassword(source, {jobNo, args.positional[1], {}})});
    InWriteTransaction(*table, [&] {
        RefuseDuplicate(*table, jobNo);
        if (!args.force)
            CheckIdentity(directory, levelNo, levelName, false);
        AppendRow(*table, row);
        RecordWithWrite(*table,
                        ToolEntry(JournalEvent::OperatorAdded, jobNo,
                                  FieldPairDetails({Col::Name, QStringLiteral("身份")},
                                                   {args.positional[1],
                                                    levelNo + QLatin1Char(' ') + levelName})));
    });
    Say(QStringLiteral("已添加操作员 %1%2%3")
            .arg(jobNo, source == PasswordSource::None ? QStringLiteral("（没有口令）") : QString(),
                 MustChangeNote(args.mustChange)));
}

void RunPasswd(const Arguments &args) {
    const QString directory = TargetDirectory(args, false);
    const QString jobNo = RequiredJobNo(args);
    const PasswordSource source = SourceOf(args);

    auto table = OpenForWriting(directory, PersonnelTable());
    // Sign-in uses the first row that matches, so that is the row whose password is set.
    if (!HasRow(*table, Col::JobNo, jobNo))
        throw ToolError(QStringLiteral("没有工号为 %1 的操作员").arg(jobNo));
    // A password the administrator sets needs no change unless asked for; the failed
    // sign-ins counted against the old one no longer count.
    const RowValues state = StateOfNewPassword(*table, directory, args.mustChange);
    const TField *name = table->FindField(Col::Name);
    const PasswordOwner owner{
        table->FieldByName(Col::JobNo).AsString(), name ? name->AsString() : QString(), {}};

    const QString password = StoredPassword(source, owner);
    QString stored;
    InWriteTransaction(*table, [&] {
        // Looked up again: the row may have gone while the password was typed and hashed.
        if (!HasRow(*table, Col::JobNo, jobNo))
            throw ToolError(QStringLiteral("没有工号为 %1 的操作员").arg(jobNo));
        stored = table->FieldByName(Col::JobNo).AsString();
        UpdateCurrentRow(*table, RowValues{{Col::Password, password}} + state);
        RecordWithWrite(*table, ToolEntry(JournalEvent::PasswordReset, stored));
    });
    Say(QStringLiteral("已%1操作员 %2 的口令%3")
            .arg(source == PasswordSource::None ? QStringLiteral("清除") : QStringLiteral("修改"),
                 stored, MustChangeNote(args.mustChange)));
}

} // namespace admin
