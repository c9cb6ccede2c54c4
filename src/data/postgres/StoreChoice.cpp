#include "StoreChoice.h"

#include "ApiFunctions.h"
#include "PgConnection.h"
#include "ServerSchema.h"

#include <QFileInfo>
#include <QHash>

namespace postgres {

namespace {
// A service file edited since it was asked about is asked about again.
QString KeyOf(const QString &serviceFile) {
    const QFileInfo info(serviceFile);
    return info.absoluteFilePath() + QLatin1Char('|') +
           QString::number(info.lastModified().toMSecsSinceEpoch()) + QLatin1Char('|') +
           QString::number(info.size());
}
} // namespace

bool UsesServerFunctions(const QString &serviceFile) {
    static QHash<QString, bool> answers;
    const QString key = KeyOf(serviceFile);
    const auto known = answers.constFind(key);
    if (known != answers.constEnd())
        return *known;
    // Closed at the end of this function, the connection waits among the idle ones for
    // the table store that opens next.
    PgConnection connection;
    connection.Open(serviceFile);
    const QString schema = CurrentSchema(connection);
    const PgResult result = connection.Exec(
        "SELECT NOT coalesce((SELECT pg_has_role(current_user, nspowner, 'USAGE') FROM "
        "pg_namespace WHERE nspname = $1), false) AND EXISTS (SELECT FROM pg_namespace WHERE "
        "nspname = $2)",
        {schema, ApiSchemaOf(schema)});
    const bool functions = result.Text(0, 0) == QLatin1String("t");
    answers.insert(key, functions);
    return functions;
}

} // namespace postgres
