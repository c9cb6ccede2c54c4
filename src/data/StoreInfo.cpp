#include "StoreInfo.h"

#include "Exceptions.h"
#include "RowStore.h"
#include "postgres/ServiceFile.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

QString StoreDescription(const QString &directory) {
    const QString serviceFile = QDir(directory).filePath(kServerFileName);
    if (!QFileInfo::exists(serviceFile))
        return QStringLiteral("表文件");
    try {
        return ServiceFile::Named(serviceFile).Shown();
    } catch (const Exception &error) {
        return QStringLiteral("数据库服务器（%1）").arg(error.Message());
    }
}

QString TableEngineVersion() {
    return QString::fromLatin1(sqlite3_libversion());
}
