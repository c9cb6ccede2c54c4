#include "ApiFunctions.h"

#include <QByteArrayList>

namespace postgres {

QString DefaultOwnerRole() {
    return QStringLiteral("renshi_owner");
}

QString DefaultWorkstationRole() {
    return QStringLiteral("renshi_workstation");
}

QString ApiSchemaOf(const QString &tablesSchema) {
    return tablesSchema + QStringLiteral("_api");
}

QByteArray SignatureOf(const ApiFunction &function, const QByteArray &schema) {
    const QByteArray name =
        schema.isEmpty() ? QByteArray(function.name) : schema + '.' + function.name;
    return name + '(' + function.arguments + ')';
}

QByteArray CallOf(const ApiFunction &function, const QByteArray &schema, int first) {
    const QByteArray arguments(function.arguments);
    const int count = arguments.isEmpty() ? 0 : int(arguments.count(',')) + 1;
    QByteArrayList marks;
    for (int i = 0; i < count; ++i)
        marks << '$' + QByteArray::number(first + i);
    return schema + '.' + function.name + '(' + marks.join(", ") + ')';
}

} // namespace postgres
