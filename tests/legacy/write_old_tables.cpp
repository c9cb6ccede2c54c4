// Writes a directory of the earlier system's tables with pxlib, for the end-to-end tests:
//   legacy_write_old_tables DIR JOB_NO:PASSWORD:NAME:LEVEL_NO:LEVEL_NAME...
// The identities A1 (系统管理员, every group) and B2 (人事专员) come with them.

#include "OldTables.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    QVector<OldOperator> operators;
    for (const QString &operatorText : args.mid(2)) {
        const QStringList parts = operatorText.split(QLatin1Char(':'));
        if (parts.size() != 5)
            return 2;
        operators.append({parts[0], parts[1], parts[2], parts[3], parts[4]});
    }
    return WriteOldTables(args[1], operators) ? 0 : 1;
}
