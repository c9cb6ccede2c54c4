#include "Commands.h"
#include "Errors.h"
#include "Password.h"
#include "PasswordInput.h"
#include "Rows.h"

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

// The system checks no link between an operator and an identity; a missing one is
// worth a word, not a refusal.
void WarnIfNoIdentity(const QString &directory, const QString &levelNo) {
    try {
        const auto identities = OpenForReading(directory, IdentityTable());
        if (!identities->Locate(IdentityTable().columns.first().name, levelNo, loCaseInsensitive))
            Warn(QStringLiteral("注意：身份表里没有编号为 %1 的身份").arg(levelNo));
    } catch (const std::exception &) {
        Warn(QStringLiteral("注意：无法打开身份表核对密级编号 %1").arg(levelNo));
    }
}

} // namespace

void RunAddOperator(const Arguments &args) {
    const QString directory = TargetDirectory(args, false);
    const QString jobNo = RequiredJobNo(args);
    const PasswordSource source = SourceOf(args);

    auto table = OpenForWriting(directory, PersonnelTable());
    RowValues row = {{Col::JobNo, jobNo},
                     {Col::Name, args.positional[1]},
                     {Col::LevelNo, args.positional[2]},
                     {Col::LevelName, args.positional[3]}};
    // Everything is checked before the password is asked for.
    CheckRow(*table, row);
    if (HasRow(*table, Col::JobNo, jobNo))
        throw ToolError(QStringLiteral("工号 %1 已经有了（%2，不分大小写）；什么也没有改")
                            .arg(jobNo, table->FieldByName(Col::JobNo).AsString()));
    WarnIfNoIdentity(directory, args.positional[2]);

    row.append({Col::Password, StoredPassword(source)});
    AppendRow(*table, row);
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
    const QString stored = table->FieldByName(Col::JobNo).AsString();

    UpdateCurrentRow(*table, {{Col::Password, StoredPassword(source)}});
    Say(QStringLiteral("已%1操作员 %2 的口令")
            .arg(source == PasswordSource::None ? QStringLiteral("清除") : QStringLiteral("修改"),
                 stored));
}

} // namespace admin
