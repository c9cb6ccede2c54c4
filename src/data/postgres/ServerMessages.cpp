#include "ServerMessages.h"

#include <QDir>

QString ServerName::Shown() const {
    return QStringLiteral("数据库服务器（主机 %1，端口 %2，数据库 %3）")
        .arg(host.isEmpty() ? QStringLiteral("本机") : host, port, database);
}

namespace {
QString Shown(const QString &path) {
    return QDir::toNativeSeparators(path);
}
} // namespace

namespace ServerMessage {

QString Unreachable(const ServerName &server) {
    return QStringLiteral("无法连接%1，请确认服务器已启动并且网络可以到达").arg(server.Shown());
}

QString Refused(const ServerName &server, const QString &reason) {
    return QStringLiteral("%1拒绝了连接：%2").arg(server.Shown(), reason);
}

QString LoginRefused(const ServerName &server, const QString &user) {
    return QStringLiteral("%1拒绝了用户 '%2' 的登录，请检查服务文件中的用户名和口令文件中的口令")
        .arg(server.Shown(), user);
}

QString NoService(const QString &serviceFile) {
    return QStringLiteral("服务文件 '%1' 中没有 [renshi] 一节，不知道连接哪个数据库服务器")
        .arg(Shown(serviceFile));
}

QString ServiceFileUnreadable(const QString &serviceFile) {
    return QStringLiteral("无法读取服务文件 '%1'").arg(Shown(serviceFile));
}

QString PasswordReadableByOthers(const QString &serviceFile) {
    return QStringLiteral("服务文件 '%1' 中写有口令，其他用户也能读取它；请执行 chmod 600 '%1'，"
                          "或者把口令移到口令文件 ~/.pgpass 中")
        .arg(Shown(serviceFile));
}

QString BothStores(const QString &serviceFile, const QString &tableFiles) {
    return QStringLiteral("数据目录中既有服务文件 '%1'，又有表文件 %2，无法确定使用哪一个；"
                          "请移走其中之一")
        .arg(Shown(serviceFile), tableFiles);
}

QString NoDatabase(const ServerName &server) {
    return QStringLiteral("%1上没有这个数据库，请检查服务文件中的 dbname").arg(server.Shown());
}

QString WithoutTable(const ServerName &server, const QString &table) {
    return QStringLiteral("%1中没有数据表 '%2'").arg(server.Shown(), table);
}

QString WithoutRowNumbers(const ServerName &server, const QString &table) {
    return QStringLiteral("%1中的数据表 '%2' 没有行号列 \"行号\"，无法按行读写")
        .arg(server.Shown(), table);
}

QString RowNumbersNotIntegers(const ServerName &server, const QString &table) {
    return QStringLiteral("%1中的数据表 '%2' 的行号列 \"行号\" 不是整数列，无法按行读写")
        .arg(server.Shown(), table);
}

QString RowGone(const ServerName &server, const QString &table) {
    return QStringLiteral("要保存的记录已不在%1的数据表 '%2' 中，可能已被删除")
        .arg(server.Shown(), table);
}

QString HoldsRows(const ServerName &server, const QString &table) {
    return QStringLiteral("%1的数据表 %2 中已有数据；只往空表里写").arg(server.Shown(), table);
}

QString Dropped(const ServerName &server) {
    return QStringLiteral("与%1的连接已中断，下一次操作时将重新连接").arg(server.Shown());
}

QString SessionEnded(const ServerName &server) {
    return QStringLiteral("%1：登录已失效（已退出、超过 10 小时，或与服务器的连接已重新建立），"
                          "请重新登录")
        .arg(server.Shown());
}

QString NoRight(const ServerName &server, const QString &table) {
    return QStringLiteral("当前操作员没有“系统维护”权限，不能修改%1的数据表 '%2'")
        .arg(server.Shown(), table);
}

QString NotServed(const ServerName &server, const QString &table) {
    return QStringLiteral("%1不提供对数据表 '%2' 的这项操作").arg(server.Shown(), table);
}

QString JournalRefused(const ServerName &server) {
    return QStringLiteral("%1的日志表 '日志' 写不进这项修改的记录，修改没有保存")
        .arg(server.Shown());
}

QString NoJournal(const ServerName &server) {
    return QStringLiteral("%1没有日志表，请用 renshi-admin upgrade 添加").arg(server.Shown());
}

QString NoJournalRight(const ServerName &server) {
    return QStringLiteral("当前操作员没有“系统维护”权限，不能查看%1的日志").arg(server.Shown());
}

QString WriteUnderway(const ServerName &server, const QString &table) {
    return QStringLiteral("%1上已有一个写事务在进行，数据表 '%2' 要等它结束后才能开始写事务")
        .arg(server.Shown(), table);
}

QString ForState(const QByteArray &sqlState, const ServerName &server, const QString &table) {
    const QString where = server.Shown();
    if (sqlState == "RS001")
        return SessionEnded(server);
    if (sqlState == "RS002")
        return table == QStringLiteral("日志") ? NoJournalRight(server) : NoRight(server, table);
    if (sqlState == "RS003")
        return NotServed(server, table);
    if (sqlState == "23505")
        return QStringLiteral("%1的数据表 '%2' 中已有相同键值的记录").arg(where, table);
    if (sqlState == "23502")
        return QStringLiteral("%1的数据表 '%2' 中有必须填写的字段没有值").arg(where, table);
    if (sqlState.startsWith("23"))
        return QStringLiteral("%1的数据表 '%2' 的约束条件拒绝了该记录").arg(where, table);
    if (sqlState == "22001")
        return QStringLiteral("写入%1的数据表 '%2' 的值过长").arg(where, table);
    if (sqlState.startsWith("22"))
        return QStringLiteral("%1的数据表 '%2' 不接受该值：值与字段的类型不符").arg(where, table);
    if (sqlState == "42501")
        return QStringLiteral("%1的数据表 '%2' 是只读的，无法写入").arg(where, table);
    if (sqlState == "42P01")
        return WithoutTable(server, table);
    if (sqlState == "42703")
        return QStringLiteral("%1的数据表 '%2' 缺少所需的字段").arg(where, table);
    if (sqlState == "57014")
        return QStringLiteral("%1上的操作超时，请稍后再试").arg(where);
    if (sqlState == "55P03" || sqlState == "40001" || sqlState == "40P01")
        return QStringLiteral("%1的数据表 '%2' 正被其他用户锁定，请稍后再试").arg(where, table);
    if (sqlState == "25006")
        return QStringLiteral("%1是只读的，无法写入").arg(where);
    if (sqlState.startsWith("08") || sqlState.startsWith("57P"))
        return Dropped(server);
    if (sqlState == "53100")
        return QStringLiteral("%1的磁盘已满，无法写入").arg(where);
    return QStringLiteral("访问%1的数据表 '%2' 时出错（错误 %3）")
        .arg(where, table, QString::fromLatin1(sqlState));
}

} // namespace ServerMessage
