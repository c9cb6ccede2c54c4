#pragma once

// Broken table files and the situations that make them: damaged pages, a write cut off
// mid-commit, a process that may not write the data directory. Built on the sqlite3 C
// API and POSIX directly, beside the table objects under test.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <functional>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace faults {

inline QByteArray ReadAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteAll(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// The first line of the engine's integrity check, "ok" for a sound file; the error text
// when the check cannot even run. Read-only, so a journal left beside it is not touched.
inline QString IntegrityOf(const QString &path) {
    sqlite3 *db = nullptr;
    QString result;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            result = QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        else
            result = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(statement);
    } else {
        result = QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_close(db);
    return result;
}

// The number of a page of `object` (a table or index name) of type "leaf" or "internal";
// the `nth` such page in page order; 0 when there is none.
inline int PageOf(const QString &path, const QString &object, const char *type, int nth = 0) {
    sqlite3 *db = nullptr;
    int page = 0;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT pageno FROM dbstat WHERE name = ?1 AND pagetype = ?2 "
                           "ORDER BY pageno LIMIT 1 OFFSET ?3",
                           -1, &statement, nullptr);
        const QByteArray name = object.toUtf8();
        sqlite3_bind_text(statement, 1, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, type, -1, SQLITE_STATIC);
        sqlite3_bind_int(statement, 3, nth);
        if (sqlite3_step(statement) == SQLITE_ROW)
            page = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return page;
}

// Overwrites the header of page `page` (1-based, 4096-byte pages) with bytes no page
// type has, as a failing disk sector would leave it.
inline bool DamagePage(const QString &path, int page, int pageSize = 4096) {
    QByteArray bytes = ReadAll(path);
    const qsizetype start = qsizetype(page - 1) * pageSize + (page == 1 ? 100 : 0);
    if (page < 1 || start + 16 > bytes.size())
        return false;
    for (qsizetype i = start; i < start + 16; ++i)
        bytes[i] = char(0xff);
    return WriteAll(path, bytes);
}

// Runs `sql` in a transaction in a child process that then dies without committing or
// rolling back, after the engine has written changed pages into the file: the file is
// left with a hot journal, as after a kill -9 mid-write. True when a journal is there.
inline bool LeaveHotJournal(const QString &path, const QByteArray &sql) {
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // A cache of one page makes the engine spill changed pages into the file before
        // the commit, which is what makes the journal hot.
        sqlite3_exec(db, "PRAGMA cache_size=1; BEGIN;", nullptr, nullptr, nullptr);
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A hot journal starts with the journal magic; a finished one is gone or zeroed.
    static const char magic[] = "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7";
    return ReadAll(path + "-journal").startsWith(QByteArray(magic, 8));
}

// Runs `work` in a child process that, when this one is root, first becomes the
// unprivileged user "nobody", so that file modes apply to it; returns what `work` returned
// ("<child failed>" when the child died).
inline QString AsUnprivileged(const std::function<QString()> &work) {
    int channel[2];
    if (pipe(channel) != 0)
        return QStringLiteral("<no pipe>");
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        const QByteArray result = work().toUtf8();
        const ssize_t written = write(channel[1], result.constData(), size_t(result.size()));
        _exit(written == result.size() ? 0 : 4);
    }
    close(channel[1]);
    QByteArray result;
    char buffer[4096];
    ssize_t n;
    while ((n = read(channel[0], buffer, sizeof buffer)) > 0)
        result.append(buffer, n);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("<child failed>");
    return QString::fromUtf8(result);
}

} // namespace faults
