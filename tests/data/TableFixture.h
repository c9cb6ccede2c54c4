#pragma once

// Helpers for the table object tests: files made and read with the sqlite3 C API
// directly, as the sqlite3 shell would, so that the tests see what is really stored.
// With RENSHI_TEST_STORE=server the same helpers work on the test cluster's tables
// instead (ServerFixture.h), so that one suite checks both stores.

#include "ServerFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <sqlite3.h>

namespace fixture {

// Runs `sql` on the file at `path`, creating it when missing. Aborts the test on error.
inline void Exec(const QString &path, const QString &sql) {
    if (OnServer())
        return server::Exec(path, sql);
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    char *error = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        qFatal("fixture SQL failed: %s\n%s", qPrintable(message), qPrintable(sql));
}

// The first column of every row `sql` gives, as text; NULL reads "<null>".
inline QStringList Column(const QString &path, const QString &sql) {
    if (OnServer())
        return server::Column(path, sql);
    sqlite3 *db = nullptr;
    QStringList values;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK)
        qFatal("fixture cannot open %s", qPrintable(path));
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        qFatal("fixture query failed: %s", sqlite3_errmsg(db));
    while (sqlite3_step(statement) == SQLITE_ROW) {
        if (sqlite3_column_type(statement, 0) == SQLITE_NULL)
            values << QStringLiteral("<null>");
        else
            values << QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return values;
}

// One of the default tables, in the data directory's store.
inline void CreateTable(const QString &directory, const TableDef &def) {
    if (OnServer())
        return server::CreateTable(directory, def);
    CreateTableFile(directory, def);
}

// Drops the table that `path` names: the file, or the server's table.
inline void RemoveTable(const QString &path) {
    if (OnServer())
        return server::Exec(
            path,
            QStringLiteral("DROP TABLE IF EXISTS \"%1\";").arg(QFileInfo(path).completeBaseName()));
    QFile::remove(path);
}

// How the store's messages name the table that `path` names: the file, or the table.
inline QString NameInMessages(const QString &path) {
    if (OnServer())
        return QStringLiteral("数据表 '%1'").arg(QFileInfo(path).completeBaseName());
    return QFileInfo(path).fileName();
}

inline QByteArray Digest(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Personnel rows as (编号, 姓名); the other columns hold a fixed text.
inline void AddPeople(const QString &path, const QList<QPair<QString, QString>> &people) {
    QString sql = QStringLiteral("BEGIN;");
    for (const auto &person : people)
        sql += QStringLiteral("INSERT INTO 人员 (编号, 口令, 姓名, 密级编号, 密级名称) "
                              "VALUES ('%1', '', '%2', 'L1', '一级');")
                   .arg(person.first, person.second);
    Exec(path, sql + QStringLiteral("COMMIT;"));
}

} // namespace fixture
