#include "Journal.h"

#include <QMutex>

namespace {
ColumnDef Text(const QString &name, int width) {
    return {name, QStringLiteral("VARCHAR(%1)").arg(width)};
}

const QString kPairSeparator = QStringLiteral("；");

QString Pair(const QString &name, const QString &value) {
    return name + QStringLiteral("：") + value;
}

QMutex operatorMutex;
QString &ActingOperator() {
    static QString operatorNo;
    return operatorNo;
}
} // namespace

const TableDef &JournalTable() {
    static const TableDef def{QStringLiteral("日志"),
                              {Text(JournalCol::Time, 24),
                               Text(JournalCol::Workstation, 64),
                               Text(JournalCol::SystemUser, 64),
                               Text(JournalCol::Operator, 64),
                               Text(JournalCol::Event, 16),
                               Text(JournalCol::Target, 64),
                               {JournalCol::Details, QStringLiteral("TEXT")}},
                              {JournalCol::Operator},
                              {JournalCol::Event, JournalCol::Time},
                              true};
    return def;
}

void SetJournalOperator(const QString &operatorNo) {
    QMutexLocker lock(&operatorMutex);
    ActingOperator() = operatorNo;
}

QString JournalOperator() {
    QMutexLocker lock(&operatorMutex);
    return ActingOperator();
}

QString PermissionChangeDetails(const QStringList &before, const QStringList &after) {
    static const QStringList flags{QStringLiteral("人事档案"), QStringLiteral("报表打印"),
                                   QStringLiteral("工资管理"), QStringLiteral("系统维护"),
                                   QStringLiteral("信息查询"), QStringLiteral("人员管理")};
    QStringList pairs;
    for (int i = 0; i < flags.size(); ++i) {
        const QString was =
            i < before.size() && !before[i].isEmpty() ? before[i] : QStringLiteral("空");
        const QString now =
            i < after.size() && !after[i].isEmpty() ? after[i] : QStringLiteral("空");
        pairs << Pair(flags[i], was + QStringLiteral("→") + now);
    }
    return pairs.join(kPairSeparator);
}

QString FieldPairDetails(const QStringList &names, const QStringList &values) {
    QStringList pairs;
    for (int i = 0; i < names.size(); ++i)
        pairs << Pair(names[i], values.value(i));
    return pairs.join(kPairSeparator);
}

QString FieldChangeDetails(const QStringList &names, const QStringList &before,
                           const QStringList &after) {
    QStringList pairs;
    for (int i = 0; i < names.size(); ++i) {
        if (before.value(i) != after.value(i))
            pairs << Pair(names[i], before.value(i) + QStringLiteral("→") + after.value(i));
    }
    return pairs.join(kPairSeparator);
}
