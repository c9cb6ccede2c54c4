#include "Commands.h"
#include "Errors.h"
#include "Password.h"
#include "PasswordInput.h"
#include "Rows.h"

#include "Exceptions.h"

namespace admin {

namespace {

PasswordSource SourceOf(const Arguments &args) {
    if (args.noPassword)
        return PasswordSource::None;
    return args.passwordStdin ? PasswordSource::Stdin : PasswordSource::Terminal;
}

// The stored form of a new password: its hash, or the empty text for none.
QString StoredPassword(PasswordSource source) {
    QString password = ReadNewPassword(source);
    if (password.isEmpty())
        return QString();
    QString hash = HashPassword(password);
    WipeString(password);
    return hash;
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
    CheckRow(*table, row);
    RefuseDuplicate(*table, jobNo);
    CheckIdentity(directory, levelNo, levelName, args.force);

    row.append({Col::Password, StoredPassword(source)});
    InWriteTransaction(*table, [&] {
        RefuseDuplicate(*table, jobNo);
        if (!args.force)
            CheckIdentity(directory, levelNo, levelName, false);
        AppendRow(*table, row);
    });
    Say(QStringLiteral("已添加操作员 %1%2")
            .arg(jobNo,
                 source == PasswordSource::None ? QStringLiteral("（没有口令）") : QString()));
}

void RunPasswd(const Arguments &args) {
    const QString directory = TargetDirectory(args, false);
    const QString jobNo = RequiredJobNo(args);
    const PasswordSource source = SourceOf(args);

    auto table = OpenForWriting(directory, PersonnelTable());
    // Sign-in uses the first row that matches, so that is the row whose password is set.
    if (!HasRow(*table, Col::JobNo, jobNo))
        throw ToolError(QStringLiteral("没有工号为 %1 的操作员").arg(jobNo));

    const QString password = StoredPassword(source);
    QString stored;
    InWriteTransaction(*table, [&] {
        // Looked up again: the row may have gone while the password was typed and hashed.
        if (!HasRow(*table, Col::JobNo, jobNo))
            throw ToolError(QStringLiteral("没有工号为 %1 的操作员").arg(jobNo));
        stored = table->FieldByName(Col::JobNo).AsString();
        UpdateCurrentRow(*table, {{Col::Password, password}});
    });
    Say(QStringLiteral("已%1操作员 %2 的口令")
            .arg(source == PasswordSource::None ? QStringLiteral("清除") : QStringLiteral("修改"),
                 stored));
}

} // namespace admin
