#include "AccountBook.h"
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
    if (!identities->Locate(Col::IdentityNo, levelNo, loCaseInsensitive)) {
        refuse(QStringLiteral("身份表里没有编号为 %1 的身份").arg(levelNo));
        return;
    }
    const QString stored = identities->FieldByName(Col::IdentityName).AsString();
    if (stored != levelName)
        refuse(QStringLiteral("身份 %1 的名称是“%2”，不是“%3”")
                   .arg(identities->FieldByName(Col::IdentityNo).AsString(), stored, levelName));
}

} // namespace

namespace {
// A refusal of the account book, said as the tool says what it did not do.
template <typename Action> auto Refusable(Action action) {
    try {
        return action();
    } catch (const AccountRefusal &refusal) {
        throw ToolError(refusal.Message() + QStringLiteral("；什么也没有改"));
    }
}
} // namespace

void RunAddOperator(const Arguments &args) {
    const QString directory = TargetDirectory(args, false);
    const QString jobNo = RequiredJobNo(args);
    const PasswordSource source = SourceOf(args);
    const AccountBook::OperatorRow row{jobNo, args.positional[1], args.positional[2],
                                       args.positional[3]};

    // Everything is checked before the password is asked for; the book checks the row
    // again in its write transaction, which is taken after the slow hash.
    {
        auto table = OpenForWriting(directory, PersonnelTable());
        StateOfNewPassword(*table, directory, args.mustChange);
        RefuseDuplicate(*table, jobNo);
    }
    const std::unique_ptr<AccountBook> book = AccountBookAt(directory);
    Refusable([&] { book->CheckNewOperator(row); });
    CheckIdentity(directory, row.levelNo, row.levelName, args.force);

    const QString hash = StoredPassword(source, {jobNo, row.name, {}});
    Refusable([&] { book->AddOperatorWith(row, {hash, args.mustChange}); });
    Say(QStringLiteral("已添加操作员 %1%2%3")
            .arg(jobNo, source == PasswordSource::None ? QStringLiteral("（没有口令）") : QString(),
                 MustChangeNote(args.mustChange)));
}

void RunPasswd(const Arguments &args) {
    const QString directory = TargetDirectory(args, false);
    const QString jobNo = RequiredJobNo(args);
    const PasswordSource source = SourceOf(args);

    PasswordOwner owner;
    {
        auto table = OpenForWriting(directory, PersonnelTable());
        // Sign-in uses the first row that matches, so that is the row whose password is set.
        if (!HasRow(*table, Col::JobNo, jobNo))
            throw ToolError(QStringLiteral("没有工号为 %1 的操作员").arg(jobNo));
        StateOfNewPassword(*table, directory, args.mustChange);
        const TField *name = table->FindField(Col::Name);
        owner = {
            table->FieldByName(Col::JobNo).AsString(), name ? name->AsString() : QString(), {}};
    }
    // A password the administrator sets needs no change unless asked for; the failed
    // sign-ins counted against the old one no longer count.
    const QString hash = StoredPassword(source, owner);
    const QString stored = Refusable([&] {
        try {
            return AccountBookAt(directory)->SetPassword(jobNo, {hash, args.mustChange});
        } catch (const AccountRefusal &) {
            // The row went while the password was typed and hashed.
            throw ToolError(QStringLiteral("没有工号为 %1 的操作员").arg(jobNo));
        }
    });
    Say(QStringLiteral("已%1操作员 %2 的口令%3")
            .arg(source == PasswordSource::None ? QStringLiteral("清除") : QStringLiteral("修改"),
                 stored, MustChangeNote(args.mustChange)));
}

} // namespace admin
