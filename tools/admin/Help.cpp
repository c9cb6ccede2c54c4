#include "Help.h"

#include "Commands.h"
#include "DataDirectory.h"

#include <QDir>

namespace admin {

QString GeneralHelp() {
    QString text =
        QStringLiteral(
            "用法：renshi-admin 命令 [参数]\n"
            "\n"
            "管理 renshi 的三张表 人员.db、身份.db、权限.db 和日志 日志.db。不给目录时用旁边\n"
            "renshi 程序的"
            "数据目录：安装好的 renshi-admin（在 %1）用系统数据目录 %2，\n"
            "别处的一份用它自己所在的目录。\n"
            "\n"
            "命令：\n")
            .arg(InstalledProgramDirectory(), QDir::cleanPath(SystemDataDirectory()));
    for (const Command &command : Commands()) {
        text += QStringLiteral("  %1 %2\n      %3\n")
                    .arg(command.name, command.synopsis, command.summary);
    }
    text += QStringLiteral(
        "\n"
        "口令不能写在命令行上：默认在终端输入两次（不回显）；--password-stdin 从标准输入\n"
        "读一行（去掉行尾的换行，其余原样保留）；--no-password 让账号没有口令。\n"
        "表里存的是口令的 Argon2id 散列值，不是口令本身。口令较弱（不到 8 个字符、含工号或\n"
        "姓名、容易猜到）时在标准错误上提醒，照样存下。\n"
        "服务文件的角色只能调用服务器的函数时（工作站的角色），命令须以操作员登录：\n"
        "--as 工号，口令在终端输入一次，或用 --password-stdin 从标准输入的第一行读（命令\n"
        "自己要读的新口令在下一行）；写入还须该操作员的身份有“系统维护”权限。\n"
        "文字的长度按 GB18030 字节算（一个汉字 2 字节），超过列宽的值会被拒绝。\n"
        "写入表的命令把所做的改动记入日志（操作员 renshi-admin），与改动在同一个事务中；\n"
        "日志表在却写不进时改动被拒绝。没有日志表的目录照旧可用，什么也不记；\n"
        "renshi-admin upgrade 可以添加日志表。\n"
        "\n"
        "退出码：0 成功，1 失败或被拒绝（原因写在标准错误上），2 用法错误。\n"
        "renshi-admin 命令 --help 显示该命令的用法；renshi-admin --version 显示版本。");
    return text;
}

QString CommandHelp(const QString &name) {
    const Command *command = FindCommand(name);
    if (!command)
        return GeneralHelp();
    return QStringLiteral("用法：renshi-admin %1 %2\n%3")
        .arg(command->name, command->synopsis, command->summary);
}

QString VersionText() {
    return QStringLiteral("renshi-admin " RENSHI_VERSION);
}

} // namespace admin
