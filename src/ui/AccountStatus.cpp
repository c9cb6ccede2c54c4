#include "AccountStatus.h"

#include "SignInLimit.h"

#include <cmath>

namespace {
// The stored count as the account book reads it: a number, integer or real; anything
// else counts as none.
double StoredCount(const QVariant &failures) {
    bool isNumber = false;
    const double value = failures.toString().trimmed().toDouble(&isNumber);
    return isNumber && std::isfinite(value) ? value : 0;
}

bool IsTrue(const QVariant &flag) {
    if (flag.typeId() == QMetaType::Bool)
        return flag.toBool();
    return flag.toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}
} // namespace

QDateTime StoredUtcTime(const QVariant &stored) {
    const QString text = stored.toString().trimmed();
    if (text.isEmpty())
        return {};
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        return {};
    return time.toUTC();
}

QString AccountStatusText(const AccountRowState &row, const QDateTime &now) {
    if (row.passwordKnown && row.password.toString().isEmpty())
        return QStringLiteral("无口令");
    const QDateTime waitUntil = StoredUtcTime(row.waitUntil);
    if (StoredCount(row.failures) >= SignInLimit::LockFailures ||
        (waitUntil.isValid() && waitUntil > now))
        return QStringLiteral("已锁定");
    if (IsTrue(row.mustChange))
        return QStringLiteral("须改口令");
    return QStringLiteral("正常");
}

QString LocalTimeText(const QVariant &storedUtc) {
    const QDateTime time = StoredUtcTime(storedUtc);
    if (!time.isValid())
        return storedUtc.toString();
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}
