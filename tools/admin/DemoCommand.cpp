#include "AccountState.h"
#include "Commands.h"
#include "DataStore.h"
#include "Errors.h"
#include "Exceptions.h"
#include "Journal.h"
#include "JournalFiles.h"
#include "Password.h"
#include "Rows.h"
#include "Secret.h"
#include "ToolJournal.h"

#include <QFileInfo>
#include <sodium.h>

namespace admin {

namespace {

struct DemoIdentity {
    QString number;
    QString name;
    QVector<bool> flags; // 人事档案 报表打印 工资管理 系统维护 信息查询 人员管理
    QString jobNo;
    QString operatorName;
};

const QVector<DemoIdentity> &DemoIdentities() {
    static const QVector<DemoIdentity> identities = {
        {QStringLiteral("A1"),
         QStringLiteral("系统管理员"),
         {true, true, true, true, true, true},
         QStringLiteral("admin"),
         QStringLiteral("李明")},
        {QStringLiteral("B1"),
         QStringLiteral("人事专员"),
         {true, true, false, false, true, true},
         QStringLiteral("hr01"),
         QStringLiteral("王芳")},
        {QStringLiteral("C1"),
         QStringLiteral("普通职员"),
         {false, false, false, false, true, false},
         QStringLiteral("emp01"),
         QStringLiteral("张伟")},
    };
    return identities;
}

// Letters and digits that cannot be mistaken for one another (no 0/O, 1/l/I, 2/Z, 5/S).
QString RandomPassword() {
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzACDEFGHJKLMNPQRTUVWXY346789";
    constexpr uint32_t size = sizeof(alphabet) - 1;
    QString password;
    for (int i = 0; i < 12; ++i)
        password += QLatin1Char(alphabet[randombytes_uniform(size)]);
    return password;
}

void RefuseIfHoldsRows(const QString &directory, const TableDef &def, bool onServer) {
    std::unique_ptr<TTable> table;
    try {
        table = OpenForReading(directory, def);
    } catch (const Exception &e) {
        // The server's tables are made by server-init, never by demo.
        if (onServer)
            throw ToolError(QStringLiteral("%1；服务器上的表要先用 renshi-admin server-init "
                                           "建好，demo 什么也没有改")
                                .arg(e.Message()));
        throw ToolError(
            QStringLiteral("无法打开 %1：%2").arg(directory + def.FileName(), WithSystemReason(e)));
    }
    const QString shown =
        onServer ? QStringLiteral("数据表 %1").arg(def.stem) : directory + def.FileName();
    if (CountRows(*table) > 0)
        throw ToolError(QStringLiteral("%1 里已有数据；demo 只在空表上建演示数据，"
                                       "什么也没有改")
                            .arg(shown));
}

// The rows and their records, in one transaction.
void AppendToEmpty(TTable &table, const QVector<RowValues> &rows,
                   const QVector<JournalEntry> &records) {
    InWriteTransaction(table, [&] {
        if (CountRows(table) > 0)
            throw ToolError(QStringLiteral("%1 里已有数据（另一个 renshi-admin 刚写入）；"
                                           "demo 在这张表上什么也没有改")
                                .arg(table.TableName()));
        for (const RowValues &row : rows)
            AppendRow(table, row);
        for (const JournalEntry &record : records)
            RecordWithWrite(table, record);
    });
}

QString FlagText(bool flag) {
    return flag ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

void RunDemo(const Arguments &args) {
    const QString directory = TargetDirectory(args, true);

    // Check every existing table before anything is created or written. A directory
    // that names a server gets no table files: beside its service file they make the
    // directory name two stores, which every program refuses.
    const bool onServer = OpenServerOf(directory) != nullptr;
    QVector<TableDef> missing;
    for (const TableDef &def : AllTables()) {
        if (onServer || QFileInfo::exists(directory + def.FileName()))
            RefuseIfHoldsRows(directory, def, onServer);
        else
            missing << def;
    }
    // The journal may hold rows already (a refused sign-in on the empty tables): it is
    // made when missing, never checked.
    if (!onServer && !QFileInfo::exists(JournalFile(directory)))
        missing << JournalTable();
    CreateTableFiles(directory, missing);

    auto identities = OpenForWriting(directory, IdentityTable());
    auto permissions = OpenForWriting(directory, PermissionTable());
    auto personnel = OpenForWriting(directory, PersonnelTable());
    const auto &permissionColumns = PermissionTable().columns;

    // The passwords are printed once for the person trying the program out, who signs
    // in with them: no new password asked for at the first sign-in.
    const RowValues state = StateOfNewPassword(*personnel, directory, false);

    QVector<RowValues> identityRows, permissionRows, operatorRows;
    QVector<JournalEntry> identityRecords, permissionRecords, operatorRecords;
    QStringList passwords;
    for (const DemoIdentity &identity : DemoIdentities()) {
        identityRecords << ToolEntry(JournalEvent::IdentityAdded, identity.number,
                                     FieldPairDetails({Col::IdentityName}, {identity.name}));
        QStringList flags;
        for (bool flag : identity.flags)
            flags << FlagText(flag);
        permissionRecords << ToolEntry(JournalEvent::PermissionsChanged, identity.number,
                                       PermissionChangeDetails({}, flags));
        operatorRecords << ToolEntry(
            JournalEvent::OperatorAdded, identity.jobNo,
            FieldPairDetails(
                {Col::Name, QStringLiteral("身份")},
                {identity.operatorName, identity.number + QLatin1Char(' ') + identity.name}));
        identityRows.append(
            {{Col::IdentityNo, identity.number}, {Col::IdentityName, identity.name}});
        RowValues permission = {{Col::PermissionNo, identity.number}};
        for (qsizetype i = 0; i < identity.flags.size(); ++i)
            permission.append({permissionColumns[i + 1].name, identity.flags[i]});
        permissionRows << permission;
        QString password = RandomPassword();
        operatorRows.append(RowValues{{Col::JobNo, identity.jobNo},
                                      {Col::Password, HashPassword(password)},
                                      {Col::Name, identity.operatorName},
                                      {Col::LevelNo, identity.number},
                                      {Col::LevelName, identity.name}} +
                            state);
        passwords << password;
    }
    // A hand-made table with narrower columns is refused before any row is written.
    for (const RowValues &row : identityRows)
        CheckRow(*identities, row);
    for (const RowValues &row : permissionRows)
        CheckRow(*permissions, row);
    for (const RowValues &row : operatorRows)
        CheckRow(*personnel, row);

    // Each table is checked empty again inside its write transaction, in a fixed order, so
    // that of two runs at once the second finds the first one's rows and stops.
    AppendToEmpty(*identities, identityRows, identityRecords);
    AppendToEmpty(*permissions, permissionRows, permissionRecords);
    AppendToEmpty(*personnel, operatorRows, operatorRecords);

    Say(QStringLiteral("已在 %1 建好演示数据。口令只显示这一次：").arg(directory));
    // 工号 and 口令 take four columns on a terminal.
    Say(QStringLiteral("  工号    口令          身份"));
    for (qsizetype i = 0; i < passwords.size(); ++i) {
        const DemoIdentity &identity = DemoIdentities()[i];
        Say(QStringLiteral("  %1  %2  %3（%4）")
                .arg(identity.jobNo.leftJustified(6), passwords[i].leftJustified(12), identity.name,
                     identity.number));
        WipeString(passwords[i]);
    }
}

} // namespace admin
