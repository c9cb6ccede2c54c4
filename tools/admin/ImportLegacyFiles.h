#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace admin {

// The earlier system's files of the three tables in `directory`: the tables and their
// companions (.PX, .MB, .X??, .Y??, .VAL, .TV, ...: every file whose stem is a table's,
// letter case ignored), and the old table engine's lock and net files.
QStringList EarlierSystemFiles(const QString &directory);

// The old table engine's lock files in `directory` ("PDOXUSRS.LCK", "PARADOX.LCK").
QStringList EngineLockFiles(const QString &directory);

// Renames files, remembering each move so that all of them can be undone.
class Moves {
public:
    // Moves `from` to `to`; a ToolError when the rename fails (nothing moved then).
    void Move(const QString &from, const QString &to);
    // Undoes every move, last first; best effort.
    void Undo();
    void Forget() { done_.clear(); }

private:
    QVector<QPair<QString, QString>> done_;
};

} // namespace admin
