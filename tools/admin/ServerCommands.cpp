// The commands for a data directory that names a database server: server-init creates
// the schema, the three tables and the functions the workstations call there; upgrade
// turns a server made by an earlier version into such a one; migrate-to-server copies
// the directory's table files, the journal's included, into the tables and puts the
// files aside.

#include "Commands.h"
#include "DataStore.h"
#include "Errors.h"
#include "Exceptions.h"
#include "Journal.h"
#include "JournalCopy.h"
#include "JournalFiles.h"
#include "PasswordInput.h"
#include "Schema.h"
#include "ServerLoad.h"
#include "ServerTables.h"
#include "TableCopy.h"
#include "ToolJournal.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <optional>

namespace admin {

namespace {

// The server `directory`'s service file names, table files beside it or not.
std::unique_ptr<DataStore> ServerOf(const QString &directory) {
    std::unique_ptr<DataStore> server = OpenServerOf(directory);
    if (!server)
        throw ToolError(
            QStringLiteral("%1 中没有服务文件 %2；请先按 README 的“多台工作站”一节写好它")
                .arg(directory, QFileInfo(ServiceFileIn(directory)).fileName()));
    return server;
}

// Connects to the server that `directory`'s service file names.
template <typename Server> void Connect(std::optional<Server> &server, const QString &directory) {
    try {
        server.emplace(ServerOf(directory)->ServiceFile());
    } catch (const Exception &e) {
        throw ToolError(e.Message());
    }
}

} // namespace

namespace {
// The roles a command names: the workstations' (the positional argument) and the owner
// of the tables (--owner).
struct Roles {
    QString workstation;
    QString owner;
};

Roles RolesOf(const Arguments &args) {
    return {args.positional.isEmpty() ? QStringLiteral("renshi_workstation")
                                      : args.positional.first(),
            args.owner.value_or(QStringLiteral("renshi_owner"))};
}

void SayWhatTheWorkstationsMay(ServerTables &server, const Roles &roles) {
    Say(QStringLiteral("表和函数属于角色 %1；工作站的角色 %2 只能调用模式 %3 中的函数，"
                       "不能直接读写表，也读不到口令的散列值")
            .arg(roles.owner, roles.workstation, server.ApiSchema()));
}
// 升级表's details: "新表：日志；新列：须改口令、…；函数：新建" of what the upgrade did.
QString UpgradeDetails(const ServerTables::Upgraded &upgraded) {
    QStringList names, values;
    if (upgraded.journalAdded) {
        names << QStringLiteral("新表");
        values << JournalTable().stem;
    }
    if (!upgraded.columnsAdded.isEmpty()) {
        names << QStringLiteral("新列");
        values << upgraded.columnsAdded.join(QStringLiteral("、"));
    }
    if (upgraded.functionsMade || upgraded.functionsRemade) {
        names << QStringLiteral("函数");
        values << (upgraded.functionsMade ? QStringLiteral("新建") : QStringLiteral("重建"));
    }
    return FieldPairDetails(names, values);
}
} // namespace

void RunServerInit(const Arguments &args) {
    const QString directory = TargetDirectory(args, false);
    const Roles roles = RolesOf(args);
    std::optional<ServerTables> server;
    Connect(server, directory);
    try {
        const QString schema = server->Schema();
        const QStringList existing = server->Existing();
        if (!existing.isEmpty())
            throw ToolError(
                QStringLiteral("%1的模式 %2 中已有 %3；server-init 不覆盖已有的表，"
                               "什么也没有建")
                    .arg(server->Server(), schema, existing.join(QStringLiteral("、"))));
        server->Create(roles.workstation, roles.owner);
        Say(QStringLiteral("已在%1的模式 %2 中建好 人员、身份、权限")
                .arg(server->Server(), schema));
        SayWhatTheWorkstationsMay(*server, roles);
    } catch (const EDatabaseError &e) {
        throw ToolError(e.Message());
    }
}

void RunServerAddDesk(const Arguments &args) {
    const QString directory = TargetDirectory(args, false);
    const QString role = args.positional.first();
    std::optional<QByteArray> password;
    if (!args.noPassword) {
        const QString typed =
            ReadNewPassword(args.passwordStdin ? PasswordSource::Stdin : PasswordSource::Terminal);
        password = typed.toUtf8();
    }
    std::optional<ServerTables> server;
    Connect(server, directory);
    try {
        const QString group = server->AddDesk(role, password);
        Say(QStringLiteral(
                "已在%1建好工作站的登录角色 %2，它是 %3 的成员，只能调用模式 %4 中的函数")
                .arg(server->Server(), role, group, server->ApiSchema()));
    } catch (const EDatabaseError &e) {
        throw ToolError(e.Message());
    }
}

void RunServerUpgrade(const Arguments &args, const QString &directory) {
    const Roles roles = RolesOf(args);
    std::optional<ServerTables> server;
    Connect(server, directory);
    ServerTables::Upgraded upgraded;
    try {
        upgraded = server->Upgrade(roles.workstation, roles.owner);
        if (upgraded.functionsMade) {
            Say(QStringLiteral("已升级%1的模式 %2：其他角色对表的权限已全部收回")
                    .arg(server->Server(), server->Schema()));
            SayWhatTheWorkstationsMay(*server, roles);
            Say(QStringLiteral("此前各工作站都能读到口令的散列值，服务器已记下这一点"));
        }
        if (upgraded.functionsRemade)
            Say(QStringLiteral("已按本版重建%1的模式 %2 中的函数，原有的授权照旧")
                    .arg(server->Server(), server->ApiSchema()));
        if (!upgraded.columnsAdded.isEmpty())
            Say(QStringLiteral("已在%1的模式 %2 的数据表 %3 中加上账户状态列：%4")
                    .arg(server->Server(), server->Schema(), PersonnelTable().stem,
                         upgraded.columnsAdded.join(QStringLiteral("、"))));
        if (upgraded.journalAdded)
            Say(QStringLiteral("已在%1的模式 %2 中建好日志表 %3")
                    .arg(server->Server(), server->Schema(), JournalTable().stem));
        if (upgraded.mustChange > 0)
            Say(QStringLiteral("有口令的 %1 个操作员下次登录时须设置新口令（散列值曾可读）")
                    .arg(upgraded.mustChange));
    } catch (const EDatabaseError &e) {
        throw ToolError(e.Message());
    }
    try {
        RecordAlone(directory, ToolEntry(JournalEvent::Upgraded, FolderTarget(directory),
                                         UpgradeDetails(upgraded)));
    } catch (const ToolError &e) {
        throw ToolError(QStringLiteral("已升级，但没能记入日志：%1").arg(e.Message()));
    }
}

void RunMigrateToServer(const Arguments &args) {
    const QString directory = TargetDirectory(args, false);
    QStringList missing;
    for (const TableDef &def : AllTables()) {
        if (!QFileInfo::exists(directory + def.FileName()))
            missing << def.FileName();
    }
    if (!missing.isEmpty())
        throw ToolError(QStringLiteral("%1 中没有 %2，无从迁移")
                            .arg(directory, missing.join(QStringLiteral("、"))));
    // The journal's rows go with the tables; a server without a journal would lose them.
    const bool filesJournal = QFileInfo::exists(JournalFile(directory));
    bool serverJournal = false;
    try {
        serverJournal = ServerOf(directory)->HasJournal();
    } catch (const Exception &e) {
        throw ToolError(e.Message() + QStringLiteral("；服务器上什么也没有改"));
    }
    if (filesJournal && !serverJournal)
        throw ToolError(QStringLiteral("%1 中有日志 %2，服务器上却没有日志表；请先对服务器运行 "
                                       "renshi-admin server-init（新的服务器）或 upgrade（早先"
                                       "版本建的）；服务器上什么也没有改")
                            .arg(directory, JournalTable().FileName()));
    std::optional<ServerLoad> server;
    Connect(server, directory);
    qint64 copied = 0;
    qint64 journalRows = 0;
    try {
        copied = CopyTableFiles(directory, *server);
        // The copy's own record goes in with the rows, in the same transaction.
        if (serverJournal)
            journalRows = CopyJournalFile(directory, *server, [&](qint64 rows) {
                return ToolEntry(
                    JournalEvent::Migrated, FolderTarget(directory),
                    FieldPairDetails({QStringLiteral("表行数"), QStringLiteral("日志行数")},
                                     {QString::number(copied), QString::number(rows)}));
            });
        server->Commit();
    } catch (const ETableHoldsRows &e) {
        throw ToolError(QStringLiteral("%1的数据表 %2 中已有数据；迁移只往空表里写，"
                                       "服务器上什么也没有改")
                            .arg(server->Server(), e.Table()));
    } catch (const EDatabaseError &e) {
        throw ToolError(e.Message() + QStringLiteral("；服务器上什么也没有改"));
    }
    // The files go aside, so that the directory names the server alone.
    const QString aside =
        QStringLiteral("本地表-%1").arg(QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss"));
    QDir dir(directory);
    if (!dir.mkdir(aside))
        throw ToolError(QStringLiteral("已复制 %1 行到服务器，但无法建目录 %2；请手工移走表文件")
                            .arg(copied)
                            .arg(directory + aside));
    for (const TableDef &def : filesJournal ? TablesWithJournal() : AllTables()) {
        if (!dir.rename(def.FileName(), aside + QLatin1Char('/') + def.FileName()))
            throw ToolError(QStringLiteral("已复制到服务器，但无法移动 %1；请手工移到 %2")
                                .arg(directory + def.FileName(), directory + aside));
    }
    Say(QStringLiteral("已把 %1 行复制到%2%3；表文件已移到 %4")
            .arg(copied)
            .arg(server->Server(),
                 serverJournal ? QStringLiteral("，日志 %1 行").arg(journalRows) : QString(),
                 directory + aside));
}

} // namespace admin
