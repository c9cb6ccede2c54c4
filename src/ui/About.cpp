#include "About.h"

#include "DataDirectory.h"
#include "StoreInfo.h"

#include <QDir>
#include <QStringList>
#include <QtGlobal>

QString AboutText() {
    const QString directory = DataDirectory();
    return QStringList{QStringLiteral("人事管理"),
                       QStringLiteral("版本：") + QStringLiteral(RENSHI_VERSION),
                       QStringLiteral("数据目录：") + QDir::toNativeSeparators(directory),
                       QStringLiteral("数据存储：") + StoreDescription(directory),
                       QStringLiteral("Qt：") + QString::fromLatin1(qVersion()),
                       QStringLiteral("SQLite：") + TableEngineVersion()}
        .join(QLatin1Char('\n'));
}
