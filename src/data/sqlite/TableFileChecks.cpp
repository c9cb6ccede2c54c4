#include "TableFileChecks.h"

#include "EngineMessages.h"
#include "Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sqlite3.h>
#include <sys/stat.h>

namespace TableFileChecks {

namespace {
// lstat: the entry itself, never what a link points at. False when there is none.
bool Entry(const QString &path, struct stat *status) {
    return ::lstat(QFile::encodeName(path).constData(), status) == 0;
}
} // namespace

void RefuseUnlessRegularFile(const QString &path) {
    struct stat status {};
    if (!Entry(path, &status)) {
        const int reason = errno; // lstat's, for the tool to show
        if (reason == ENOENT || reason == ENOTDIR)
            throw EDatabaseError(EngineMessage::Missing(path), reason);
        throw EDatabaseError(EngineMessage::ForResult(SQLITE_CANTOPEN, path), reason);
    }
    if (S_ISDIR(status.st_mode))
        throw EDatabaseError(EngineMessage::ForResult(SQLITE_CANTOPEN, path), EISDIR);
    if (!S_ISREG(status.st_mode))
        throw EDatabaseError(EngineMessage::NotRegularFile(path));
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        const QString companion = path + QLatin1String(suffix);
        if (Entry(companion, &status) && !S_ISREG(status.st_mode))
            throw EDatabaseError(EngineMessage::NotRegularFile(companion));
    }
}

QString PathToOpen(const QString &path) {
    const QFileInfo info(path);
    const QString directory = info.dir().canonicalPath();
    return directory.isEmpty() ? path : QDir(directory).filePath(info.fileName());
}

int HardenConnection(sqlite3 *db) {
    struct Setting {
        int option;
        int value;
    };
    static constexpr Setting settings[] = {
        {SQLITE_DBCONFIG_DEFENSIVE, 1},
        {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
        {SQLITE_DBCONFIG_DQS_DML, 0},
        {SQLITE_DBCONFIG_DQS_DDL, 0},
        {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0},
        // This build lets SQL set a tokenizer's code pointer unless told otherwise.
        {SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0},
    };
    for (const Setting &setting : settings) {
        int now = -1;
        const int rc = sqlite3_db_config(db, setting.option, setting.value, &now);
        if (rc != SQLITE_OK)
            return rc;
        if (now != setting.value)
            return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

mode_t NewTableFileMode(const QString &directory) {
    // "人员.db" holds the password hashes: the owner's alone, or, in a shared directory
    // whose files take its group, the owner's and that group's.
    struct stat status {};
    const bool shared = ::stat(QFile::encodeName(directory).constData(), &status) == 0 &&
                        (status.st_mode & S_ISGID) != 0;
    return shared ? 0660 : 0600;
}

} // namespace TableFileChecks
