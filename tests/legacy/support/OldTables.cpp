#include "OldTables.h"

#include <QDir>
#include <QFile>
extern "C" {
#include <paradox.h>
}

namespace {
PxRaw Text(const QString &text) {
    return PxRaw{Gbk(text)};
}
PxColumn Alpha(const QString &name, int width) {
    return {Gbk(name), pxfAlpha, width};
}
} // namespace

bool WriteOldPersonnel(const QString &directory, const QVector<PxColumn> &columns,
                       const QVector<QVector<PxCell>> &rows, bool memoFile) {
    PxTableContent content;
    content.columns = columns;
    content.rows = rows;
    if (memoFile)
        content.memoPath = QDir(directory).filePath(QStringLiteral("人员.MB"));
    return WritePxTable(QDir(directory).filePath(QStringLiteral("人员.db")), content);
}

bool WriteOldTables(const QString &directory, const QVector<OldOperator> &operators) {
    const QDir dir(directory);
    QVector<QVector<PxCell>> people;
    int day = 0;
    for (const OldOperator &op : operators)
        people.append({Text(op.jobNo), Text(op.password), Text(op.name), Text(op.levelNo),
                       Text(op.levelName), PxDate{2001, 9, 1 + day++ % 28}});
    if (!WriteOldPersonnel(directory,
                           {Alpha(QStringLiteral("编号"), 10),
                            Alpha(QStringLiteral("口令"), 20),
                            Alpha(QStringLiteral("姓名"), 20),
                            Alpha(QStringLiteral("密级编号"), 10),
                            Alpha(QStringLiteral("密级名称"), 20),
                            {Gbk(QStringLiteral("入职")), pxfDate, 4}},
                           people))
        return false;

    PxTableContent identities;
    identities.columns = {Alpha(QStringLiteral("编号"), 10), Alpha(QStringLiteral("名称"), 20)};
    identities.rows = {{Text("A1"), Text(QStringLiteral("系统管理员"))},
                       {Text("B2"), Text(QStringLiteral("人事专员"))}};
    if (!WritePxTable(dir.filePath(QStringLiteral("身份.db")), identities))
        return false;

    PxTableContent permissions;
    permissions.columns = {Alpha(QStringLiteral("权限编号"), 10)};
    for (const char *flag :
         {"人事档案", "报表打印", "工资管理", "系统维护", "信息查询", "人员管理"})
        permissions.columns.append({Gbk(QString::fromUtf8(flag)), pxfLogical, 1});
    permissions.rows = {{Text("A1"), PxLogical{true}, PxLogical{true}, PxLogical{true},
                         PxLogical{true}, PxLogical{true}, PxLogical{true}},
                        {Text("B2"), PxLogical{true}, PxLogical{false}, PxNull{}, PxLogical{false},
                         PxLogical{true}, PxNull{}}};
    if (!WritePxTable(dir.filePath(QStringLiteral("权限.db")), permissions))
        return false;

    // Companions that a site has beside the tables: moved with them, never read.
    for (const QString &name : {QStringLiteral("人员.PX"), QStringLiteral("PDOXUSRS.NET")}) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QByteArray("companion of the old tables: ") + name.toUtf8());
    }
    return true;
}
