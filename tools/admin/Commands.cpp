#include "Commands.h"

#include "DefaultDirectory.h"
#include "Errors.h"
#include "Rows.h"

#include <QCoreApplication>
#include <cstdio>

namespace admin {

const QVector<Command> &Commands() {
    static const QVector<Command> commands = {
        {QStringLiteral("init"), QStringLiteral("[DIR]"),
         QStringLiteral("在 DIR 建三张空表 人员.db、身份.db、权限.db 和日志 日志.db；已有任何一张就"
                        "拒绝（早先版本的三张表可用 upgrade 加上日志）"),
         OptDir, 0, 1, RunInit},
        {QStringLiteral("add-operator"),
         QStringLiteral("[--dir DIR] [--as 工号] 工号 姓名 密级编号 密级名称 "
                        "[--password-stdin | --no-password] [--must-change] [--force]"),
         QStringLiteral("添加操作员；工号已存在（不分大小写）就拒绝；身份表里没有这个密级编号，"
                        "或该身份的名称不是给出的密级名称，也拒绝（--force 只提醒，照样添加）；"
                        "--must-change 要操作员第一次登录时设置新口令"),
         OptDir | OptAs | OptPasswordStdin | OptNoPassword | OptMustChange | OptForce, 4, 4,
         RunAddOperator},
        {QStringLiteral("passwd"),
         QStringLiteral("[--dir DIR] [--as 工号] 工号 [--password-stdin | --no-password] "
                        "[--must-change]"),
         QStringLiteral("修改操作员的口令，并清除连续登录失败的次数和锁定；--must-change "
                        "要操作员下次登录时设置新口令，不加则不要求（口令是管理员定的）"),
         OptDir | OptAs | OptPasswordStdin | OptNoPassword | OptMustChange, 1, 1, RunPasswd},
        {QStringLiteral("unlock"),
         QStringLiteral("[--dir DIR] [--as 工号 [--password-stdin]] 工号"),
         QStringLiteral("清除操作员连续登录失败的次数和锁定（工号不分大小写）；管理员全被锁住时，"
                        "在表文件上或以表的属主的服务文件运行，不用登录"),
         OptDir | OptAs | OptPasswordStdin, 1, 1, RunUnlock},
        {QStringLiteral("add-identity"),
         QStringLiteral("[--dir DIR] [--as 工号 [--password-stdin]] 编号 名称"),
         QStringLiteral("添加身份；编号已存在（不分大小写）就拒绝"),
         OptDir | OptAs | OptPasswordStdin, 2, 2, RunAddIdentity},
        {QStringLiteral("set-permissions"),
         QStringLiteral("[--dir DIR] [--as 工号 [--password-stdin]] 权限编号 列=值 ..."),
         QStringLiteral("设置身份的权限标志，没有权限行就新建；列是 人事档案 报表打印 工资管理 "
                        "系统维护 信息查询 人员管理，值是 True、False 或 空"),
         OptDir | OptAs | OptPasswordStdin, 2, 7, RunSetPermissions},
        {QStringLiteral("list"), QStringLiteral("[--dir DIR] [--as 工号 [--password-stdin]]"),
         QStringLiteral("列出操作员（不显示口令）、身份和权限行；读不了的表报在标准错误上，"
                        "退出码为 1"),
         OptDir | OptAs | OptPasswordStdin, 0, 0, RunList},
        {QStringLiteral("demo"), QStringLiteral("[DIR]"),
         QStringLiteral("建演示数据：三个身份、各自的权限行、各一个操作员，随机口令只显示一次；"
                        "表里已有数据就拒绝；没有的表（日志也在内）先建好"),
         OptDir, 0, 1, RunDemo},
        {QStringLiteral("server-init"), QStringLiteral("[--dir DIR] [--owner ROLE] [角色]"),
         QStringLiteral(
             "以超级用户在服务文件 renshi-server.conf 指向的服务器上建模式、三张空表、"
             "日志表和工作站调用的函数；表和函数属于角色 ROLE（默认 renshi_owner，没有就建），"
             "工作站的角色（默认 renshi_workstation，须已存在）只能调用函数；"
             "已有任何一张表就拒绝"),
         OptDir | OptOwner, 0, 1, RunServerInit},
        {QStringLiteral("server-add-desk"),
         QStringLiteral("[--dir DIR] [--password-stdin | --no-password] 角色"),
         QStringLiteral("以超级用户为一台工作站建登录角色，它是 server-init 或 upgrade 授予函数的"
                        "角色的成员，只能调用函数；每台工作站一个角色，各自的连接别的工作站看不到、"
                        "也结束不了；口令从终端输两次（或 --password-stdin 从标准输入读一行），"
                        "只以服务器的校验值发送；角色已存在就拒绝"),
         OptDir | OptPasswordStdin | OptNoPassword, 1, 1, RunServerAddDesk},
        {QStringLiteral("upgrade"), QStringLiteral("[--dir DIR] [--owner ROLE] [角色]"),
         QStringLiteral("把早先版本建的表改成现在的样子，行和其他列不变，可以重复运行："
                        "表文件的 人员.db 加上缺少的账户状态列（须改口令、失败次数、锁定至、"
                        "最近登录、最近工作站），没有日志 日志.db "
                        "就建好；服务器上以超级用户运行，同样加上这些列和日志表，"
                        "早先版本的 server-init 建的服务器还要把表交给角色 ROLE（默认 "
                        "renshi_owner），收回其他角色对表的一切权限，建好函数并授予工作站的角色"
                        "（默认 renshi_workstation），有口令的操作员下次登录时须设置新口令；"
                        "已有的口令照旧可用"),
         OptDir | OptOwner, 0, 1, RunUpgrade},
        {QStringLiteral("migrate-to-server"), QStringLiteral("[--dir DIR]"),
         QStringLiteral("把目录中三张表文件的行在一个事务中复制到服务器的空表里，日志 日志.db "
                        "的行接在服务器日志已有的行之后，并记下“迁移到服务器”，然后把表文件移到 "
                        "本地表-<日期时间>/；有日志而服务器上没有日志表就拒绝"),
         OptDir, 0, 0, RunMigrateToServer},
        {QStringLiteral("import-legacy"),
         QStringLiteral("OLD_DIR [--dir DIR] [--force] [--replace]"),
         QStringLiteral(
             "把旧系统 OLD_DIR 里的三张表转成本系统的表，全部成功才放入 DIR；口令散列后存，"
             "有口令的操作员下次登录时须设置新口令；"
             "OLD_DIR 就是 DIR 时旧文件原样移到 DIR 里的 旧表-日期时间 目录；"
             "DIR 没有日志 日志.db 就一并建好"),
         OptDir | OptForce | OptReplace, 1, 1, RunImportLegacy},
        {QStringLiteral("journal"),
         QStringLiteral("[--dir DIR] [--as 工号 [--password-stdin]] [--since T] [--until T] "
                        "[--operator 工号] [--event 事件] [--csv] | [--dir DIR] --prune-before T"),
         QStringLiteral("按时间先后列出日志的行：时间（本地时间）、工作站、系统用户、操作员、事件、"
                        "对象、内容，以制表符分隔；T 是 2026-12-17、2026-12-17T08:30 或 "
                        "2026-12-17T08:30:15，本地时间，末尾加 Z 为协调世界时；--since 含该时刻，"
                        "--until 不含；--operator 的工号不分大小写；--csv 输出 CSV（UTF-8，"
                        "带标题行）；--prune-before 在一个事务中删除早于 T 的行并记下“清理日志”，"
                        "T 不能在将来"),
         OptDir | OptAs | OptPasswordStdin | OptJournalFilter | OptPruneBefore, 0, 0, RunJournal,
         CheckJournalArguments},
        {QStringLiteral("backup"), QStringLiteral("DEST [--dir DIR]"),
         QStringLiteral("把数据目录的表（人员、身份、权限，有日志表时连同日志）同一时刻的样子"
                        "备份到 DEST 中新建的 人事备份-日期-时间/，附上清单 manifest.json（来源、"
                        "时间、各表的行数和 SHA-256）；表文件上和服务器上（用表的属主的服务文件）"
                        "都可以，备份都是表文件，能恢复到任何一处；DEST 不能在数据目录里面"),
         OptDir, 1, 1, RunBackup},
        {QStringLiteral("restore"), QStringLiteral("BACKUP [--dir DIR]"),
         QStringLiteral("先核对备份 BACKUP（清单的格式版本、各文件的 SHA-256、完整性和行数），"
                        "不对就什么也不改；再恢复：表文件上原来的表移到数据目录的 "
                        "恢复前-日期-时间/，备份的表放到原处；服务器上在一个事务中替换三张表的行；"
                        "已有的日志表保留原样，没有日志表的表文件目录放入备份里的日志表"),
         OptDir, 1, 1, RunRestore},
    };
    return commands;
}

const Command *FindCommand(const QString &name) {
    for (const Command &command : Commands()) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

QString TargetDirectory(const Arguments &args, bool positionalDirectory) {
    QString directory;
    if (positionalDirectory && !args.positional.isEmpty()) {
        if (args.dir)
            throw UsageError(QStringLiteral("目录只能给一次：DIR 或 --dir"));
        directory = args.positional.first();
    } else if (args.dir) {
        directory = *args.dir;
    } else {
        directory = DefaultDirectory();
    }
    return CheckedDirectory(directory);
}

void Say(const QString &text) {
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void Warn(const QString &text) {
    std::fputs(("renshi-admin: " + text).toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}

} // namespace admin
