// A new, empty table file of a given layout.

#include "EngineMessages.h"
#include "Exceptions.h"
#include "NewFile.h"
#include "Schema.h"
#include "SqlText.h"
#include "TableFileChecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray CreateStatements(const TableDef &def) {
    QByteArrayList columns;
    for (const ColumnDef &column : def.columns)
        columns.append(QuotedIdentifier(column.name) + ' ' + column.type.toUtf8());
    QByteArray sql =
        "CREATE TABLE " + QuotedIdentifier(def.stem) + " (" + columns.join(", ") + ");\n";
    const QByteArray table = QuotedIdentifier(def.stem);
    auto index = [&](const QString &column, const char *collation) {
        sql += "CREATE INDEX " + QuotedIdentifier(def.stem + QLatin1Char('_') + column) + " ON " +
               table + " (" + QuotedIdentifier(column) + collation + ");\n";
    };
    for (const QString &column : def.indexedColumns)
        index(column, " COLLATE NOCASE");
    for (const QString &column : def.orderedColumns)
        index(column, "");
    if (def.keepsRowCount) {
        // Row triggers: every way of adding or deleting rows keeps the count, a hand-made
        // DELETE in the sqlite3 shell included.
        const QByteArray count = QuotedIdentifier(kRowCountTable);
        sql += "CREATE TABLE " + count + " (" + count + " INTEGER NOT NULL);\nINSERT INTO " +
               count + " VALUES (0);\nCREATE TRIGGER \"记下插入\" AFTER INSERT ON " + table +
               " BEGIN UPDATE " + count + " SET " + count + " = " + count +
               " + 1; END;\nCREATE TRIGGER \"记下删除\" AFTER DELETE ON " + table +
               " BEGIN UPDATE " + count + " SET " + count + " = " + count + " - 1; END;\n";
    }
    return sql;
}

bool CreateEmptyFile(const QString &path, mode_t mode) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    // The mode exactly, whatever the umask took away or would have left.
    const bool ok = ::fchmod(fd, mode) == 0;
    ::close(fd);
    if (!ok)
        QFile::remove(path);
    return ok;
}

} // namespace

void CreateTableFile(const QString &directory, const TableDef &def) {
    sqlite::CreateFileWithSchema(directory, def.FileName(), CreateStatements(def));
}

void sqlite::CreateFileWithSchema(const QString &directory, const QString &fileName,
                                  const QByteArray &statements) {
    const QString path = QDir(directory).filePath(fileName);
    if (QFileInfo::exists(path))
        throw EDatabaseError(
            QStringLiteral("表文件 '%1' 已存在，不会覆盖").arg(QDir::toNativeSeparators(path)));
    if (!QFileInfo(directory).isDir())
        throw EDatabaseError(
            QStringLiteral("目录 '%1' 不存在").arg(QDir::toNativeSeparators(directory)));
    // Made empty and exclusively first (an empty file is an empty database), so that a
    // file that appeared meanwhile is never written or removed.
    if (!CreateEmptyFile(path, TableFileChecks::NewTableFileMode(directory))) {
        const int reason = errno; // the failed open(2)'s, for the tool to show
        throw EDatabaseError(
            QStringLiteral("无法创建表文件 '%1'").arg(QDir::toNativeSeparators(path)), reason);
    }
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE, nullptr);
    if (rc == SQLITE_OK)
        rc = TableFileChecks::HardenConnection(db);
    if (rc == SQLITE_OK) {
        const QByteArray sql = "PRAGMA journal_mode=DELETE;\nBEGIN;\n" + statements + "COMMIT;";
        rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            rc = sqlite3_extended_errcode(db);
    }
    const bool created = rc == SQLITE_OK;
    sqlite3_close_v2(db);
    if (!created) {
        QFile::remove(path);
        throw EDatabaseError(EngineMessage::ForResult(rc, path));
    }
}
