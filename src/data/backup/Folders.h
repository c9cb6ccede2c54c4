#pragma once

#ifndef RENSHI_DATA_INTERNALS
#error "src/data/backup/ is private to renshi_data: include the headers at src/data's root"
#endif

#include <QDateTime>
#include <QPair>
#include <QString>
#include <QVector>
#include <sys/types.h>

// The folders and files of backups and restores: private, made exclusively, written to
// the disk before they are named, and never put where something is already.
namespace backup {

// `prefix` + "-<date>-<time>" of `time` in local time: "人事备份-20261217-153236".
QString StampedName(const QString &prefix, const QDateTime &time);

// A hidden folder in `parent` (mode 0700, whatever the umask and the parent's set-group-ID
// bit) for work not yet done; it goes, with all it holds, unless Name gives it its name.
// The folder is locked (flock) while its work lasts. One that a process killed outright
// left behind (of the same hidden name, this user's, unlocked and untouched for a minute)
// is removed when the next work folder of that name is made in `parent`.
class WorkFolder {
public:
    // Throws EDatabaseError (the system's error along) when it cannot be made.
    WorkFolder(const QString &parent, const QString &hiddenName);
    ~WorkFolder();
    WorkFolder(const WorkFolder &) = delete;
    WorkFolder &operator=(const WorkFolder &) = delete;

    const QString &Path() const { return path_; }
    QString FilePath(const QString &name) const;
    // Gives the folder the name `name` in its parent, or `name` + "-2", "-3", … when taken,
    // never replacing anything; the folder and its parent are on the disk first. Returns
    // the folder's path.
    QString Name(const QString &name);

private:
    QString parent_;
    QString path_;
    int lock_ = -1; // the folder, open and locked
    bool named_ = false;
};

// rename(2) that never replaces what is at `to`: 0, or the system's error (EEXIST when
// something is there).
int RenameNoReplace(const QString &from, const QString &to);

// Renames, each remembered so that all of them can be undone.
class Moves {
public:
    // Moves `from` to `to`, never replacing anything there. Throws EDatabaseError (the
    // system's error along); nothing moved then.
    void Move(const QString &from, const QString &to);
    // Undoes every move, last first, as far as it can.
    void Undo();

private:
    QVector<QPair<QString, QString>> done_;
};

// Makes the folder `name` (or "-2", "-3", … when taken) in `parent` with `mode`; returns
// its path. Throws EDatabaseError.
QString MakeUniqueFolder(const QString &parent, const QString &name, mode_t mode);

// Creates `path` exclusively (never through a link) with exactly `mode`, whatever the
// umask; returns the open descriptor. Throws EDatabaseError naming the file.
int CreateFile(const QString &path, mode_t mode);
// Writes `bytes` to a new file `path` of `mode`, on the disk when this returns.
void WriteNewFile(const QString &path, const QByteArray &bytes, mode_t mode);
// Puts a file's or a folder's contents on the disk. Throws EDatabaseError.
void SyncPath(const QString &path);

// Whether `path` is `directory` or lies inside it, both with their links resolved.
bool IsInside(const QString &path, const QString &directory);

// The message for a write refused in `directory` (for a read-only one, the system's error
// comes along in the exception).
QString CannotWrite(const QString &directory);

} // namespace backup
