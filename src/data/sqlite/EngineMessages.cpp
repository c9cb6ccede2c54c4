#include "EngineMessages.h"

#include "EarlierSystemTable.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

namespace {
QString Shown(const QString &path) {
    return QDir::toNativeSeparators(path);
}
} // namespace

namespace EngineMessage {

QString Missing(const QString &path) {
    return QStringLiteral("表文件 '%1' 不存在").arg(Shown(path));
}

QString WithoutTable(const QString &path, const QString &table) {
    return QStringLiteral("表文件 '%1' 中没有数据表 '%2'").arg(Shown(path), table);
}

QString WithoutRowNumbers(const QString &path, const QString &table) {
    return QStringLiteral("表文件 '%1' 中的数据表 '%2' 没有行号，无法按行读写")
        .arg(Shown(path), table);
}

QString RowGone(const QString &path) {
    return QStringLiteral("要保存的记录已不在表文件 '%1' 中，可能已被删除").arg(Shown(path));
}

QString DirectoryNotWritable(const QString &path) {
    return QStringLiteral("无法写入目录 '%1'，因此无法修改其中的表文件 '%2'")
        .arg(Shown(QFileInfo(path).absolutePath()), Shown(path));
}

QString NeedsRecovery(const QString &path) {
    return QStringLiteral("表文件 '%1' 上次的写入被中断，需要由能写入该文件及其目录的程序恢复")
        .arg(Shown(path));
}

QString Replaced(const QString &path) {
    return QStringLiteral("表文件 '%1' 在打开之后被替换或删除了，请关闭后重新打开")
        .arg(Shown(path));
}

QString NotRegularFile(const QString &path) {
    return QStringLiteral("'%1' 不是普通文件（可能是链接、管道或设备），不会作为表文件打开")
        .arg(Shown(path));
}

QString NotPlainTable(const QString &path, const QString &table) {
    return QStringLiteral("表文件 '%1' 中的 '%2' 是虚拟表，不是普通数据表，不会打开")
        .arg(Shown(path), table);
}

QString TooManyRows(const QString &path) {
    return QStringLiteral("表文件 '%1' 的记录太多，无法按行读写").arg(Shown(path));
}

QString ForResult(int resultCode, const QString &path) {
    const QString file = Shown(path);
    switch (resultCode) {
    case SQLITE_READONLY_ROLLBACK:
    case SQLITE_READONLY_RECOVERY:
        return NeedsRecovery(path);
    case SQLITE_READONLY_DIRECTORY:
        return DirectoryNotWritable(path);
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return QStringLiteral("表文件 '%1' 中已有相同键值的记录").arg(file);
    case SQLITE_CONSTRAINT_NOTNULL:
        return QStringLiteral("表文件 '%1' 中有必须填写的字段没有值").arg(file);
    default:
        break;
    }
    switch (resultCode & 0xff) {
    case SQLITE_NOTADB:
        if (IsEarlierSystemTable(path))
            return EarlierSystemTableMessage(path);
        return QStringLiteral("文件 '%1' 不是数据表文件").arg(file);
    case SQLITE_CORRUPT:
        return QStringLiteral("表文件 '%1' 已损坏").arg(file);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("表文件 '%1' 正被其他用户锁定，请稍后再试").arg(file);
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("无法打开表文件 '%1'").arg(file);
    case SQLITE_READONLY:
        return QStringLiteral("表文件 '%1' 是只读的，无法写入").arg(file);
    case SQLITE_IOERR:
        return QStringLiteral("读写表文件 '%1' 时发生输入输出错误").arg(file);
    case SQLITE_FULL:
        return QStringLiteral("磁盘已满，无法写入表文件 '%1'").arg(file);
    case SQLITE_CONSTRAINT:
        return QStringLiteral("表文件 '%1' 的约束条件拒绝了该记录").arg(file);
    case SQLITE_TOOBIG:
        return QStringLiteral("写入表文件 '%1' 的值过长").arg(file);
    case SQLITE_NOMEM:
        return QStringLiteral("内存不足，无法访问表文件 '%1'").arg(file);
    default:
        return QStringLiteral("访问表文件 '%1' 时出错（错误 %2）").arg(file).arg(resultCode);
    }
}

} // namespace EngineMessage
