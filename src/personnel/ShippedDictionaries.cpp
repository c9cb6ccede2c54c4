#include "ShippedDictionaries.h"

const QVector<ShippedDictionary> &ShippedDictionaries() {
    static const QVector<ShippedDictionary> none;
    return none;
}

const ShippedDictionary *ShippedDictionaryNamed(const QString &name) {
    for (const ShippedDictionary &d : ShippedDictionaries())
        if (d.name == name)
            return &d;
    return nullptr;
}

QString TechPostGrade(const QString &code) {
    if (code.size() != 3)
        return {};
    switch (code.at(2).unicode()) {
    case '1':
        return QStringLiteral("正高级");
    case '2':
        return QStringLiteral("副高级");
    case '3':
        return QStringLiteral("中级");
    case '4':
    case '5':
        return QStringLiteral("初级");
    default:
        return {};
    }
}
