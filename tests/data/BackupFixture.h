#pragma once
// What the backup tests share: a data directory's tables filled with a few rows, and a
// fingerprint of a folder (every entry, hidden ones included, and every file's bytes) to
// show that a refused or cancelled step changed nothing.

#include "Backup.h"
#include "DataStore.h"
#include "Journal.h"
#include "Schema.h"
#include "TableFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QStringList>

namespace backupfixture {

inline QString PathIn(const QString &directory, const TableDef &def) {
    return QDir(directory).filePath(def.FileName());
}

// A directory of either store in one test: one that names a server (its service file
// written by the fixture) is worked on there, any other through its files.
inline bool NamesServer(const QString &directory) {
    return QFileInfo::exists(QDir(directory).filePath(kServerFileName));
}

inline void Exec(const QString &path, const QString &sql) {
    if (NamesServer(QFileInfo(path).absolutePath()))
        return fixture::server::Exec(path, sql);
    sqlite3 *db = nullptr;
    int rc =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    const QByteArray message = sqlite3_errmsg(db);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        qFatal("backup fixture SQL failed: %s\n%s", message.constData(), qPrintable(sql));
}

inline QStringList Column(const QString &path, const QString &sql) {
    if (NamesServer(QFileInfo(path).absolutePath()))
        return fixture::server::Column(path, sql);
    sqlite3 *db = nullptr;
    QStringList values;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        qFatal("backup fixture query failed: %s", sqlite3_errmsg(db));
    while (sqlite3_step(statement) == SQLITE_ROW)
        values << QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return values;
}

inline void CreateTable(const QString &directory, const TableDef &def) {
    if (NamesServer(directory))
        return fixture::server::CreateTable(directory, def);
    CreateTableFile(directory, def);
}

// The three tables with two operators, two identities and their permission rows, and the
// journal with one record when `withJournal`, all in the directory's store. A server's
// directory is made with fixture::server::SchemaOf first.
inline void MakeTables(const QString &directory, bool withJournal) {
    for (const TableDef &def : AllTables())
        CreateTable(directory, def);
    Exec(PathIn(directory, PersonnelTable()),
         "INSERT INTO 人员 (编号, 口令, 姓名, 密级编号, 密级名称, 失败次数) VALUES "
         "('A01', '', '张三', 'L1', '一级', 0); INSERT INTO 人员 (编号, 口令, 姓名, 密级编号, "
         "密级名称, 失败次数) VALUES ('B02', '', '李四', 'L2', '二级', 3);");
    Exec(PathIn(directory, IdentityTable()),
         "INSERT INTO 身份 (编号, 名称) VALUES ('L1', '一级'); "
         "INSERT INTO 身份 (编号, 名称) VALUES ('L2', '二级');");
    Exec(PathIn(directory, PermissionTable()),
         "INSERT INTO 权限 (权限编号, 系统维护) VALUES ('L1', true); "
         "INSERT INTO 权限 (权限编号, 系统维护) VALUES ('L2', false);");
    if (withJournal) {
        CreateTable(directory, JournalTable());
        RecordAt(directory, {QStringLiteral("A01"), JournalEvent::SignedIn, "A01", {}});
    }
}

// Every row of a table in its order, its columns joined by "|", each as the same text on
// either store (a flag "1", "0" or "").
inline QStringList Rows(const QString &directory, const TableDef &def) {
    QStringList columns;
    for (const ColumnDef &column : def.columns) {
        if (column.type == QLatin1String("BOOLEAN"))
            columns << QStringLiteral("CASE WHEN \"%1\" IS NULL THEN '' WHEN \"%1\" THEN '1' "
                                      "ELSE '0' END")
                           .arg(column.name);
        else
            columns << QStringLiteral("coalesce(CAST(\"%1\" AS TEXT), '')").arg(column.name);
    }
    return Column(PathIn(directory, def),
                  QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid")
                      .arg(columns.join(QStringLiteral(" || '|' || ")), def.stem));
}

// The three tables' rows, one list.
inline QStringList AllRows(const QString &directory) {
    QStringList rows;
    for (const TableDef &def : AllTables())
        rows << def.stem << Rows(directory, def);
    return rows;
}

inline QStringList Events(const QString &directory) {
    return Column(PathIn(directory, JournalTable()),
                  "SELECT \"事件\" FROM \"日志\" ORDER BY rowid");
}

// Every entry under `folder` with its bytes' hash (folders marked "/"), so that two
// fingerprints differ when anything was made, removed or changed there.
inline QMap<QString, QByteArray> Fingerprint(const QString &folder) {
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(folder).relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            entries.insert(name + QLatin1Char('/'), {});
            continue;
        }
        QFile file(path);
        entries.insert(name,
                       file.open(QIODevice::ReadOnly)
                           ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                           : QByteArray("<unreadable>"));
    }
    return entries;
}

inline QStringList Entries(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// The backup's manifest, as a text to edit.
inline QByteArray ReadFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
inline void WriteFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace backupfixture
