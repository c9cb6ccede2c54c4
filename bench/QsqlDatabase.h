#pragma once
// Qt's own SQL module on a bench data directory, for comparison with the table objects:
// the SQLite driver on its "人员.db", or, when the directory names a server, the
// PostgreSQL driver on that server, connected by the same service file (libpq reads it).

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>

inline bool NamesServer(const QString &directory) {
    return QFileInfo::exists(QDir(directory).filePath(QStringLiteral("renshi-server.conf")));
}

// Adds the default connection for `directory`; it is opened by the caller, since that is
// part of what is measured.
inline QSqlDatabase QsqlDatabaseFor(const QString &directory) {
    if (NamesServer(directory)) {
        qputenv("PGSERVICEFILE",
                QFile::encodeName(QDir(directory).filePath(QStringLiteral("renshi-server.conf"))));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"));
        db.setConnectOptions(QStringLiteral("service=renshi"));
        return db;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QDir(directory).filePath(QStringLiteral("人员.db")));
    return db;
}
