#include "Render.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

QString Render(const QVariant &value, bool bcd) {
    if (value.isNull())
        return QStringLiteral("null");
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return QStringLiteral("int:%1").arg(value.toLongLong());
    case QMetaType::Double:
        return QStringLiteral("real:%1").arg(
            QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("bool:true") : QStringLiteral("bool:false");
    case QMetaType::QDate:
        return QStringLiteral("date:") + value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return QStringLiteral("time:") + value.toTime().toString(Qt::ISODateWithMs);
    case QMetaType::QDateTime:
        return QStringLiteral("stamp:") +
               value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    case QMetaType::QByteArray:
        return QStringLiteral("bytes:") + QString::fromLatin1(value.toByteArray().toHex());
    case QMetaType::QString:
        return (bcd ? QStringLiteral("bcd:") : QStringLiteral("text:")) + value.toString();
    default:
        return QStringLiteral("?");
    }
}
