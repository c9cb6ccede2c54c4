#pragma once

#include "Arguments.h"

#include <QDateTime>
#include <QString>
#include <QVector>

namespace admin {

struct Command {
    QString name;
    QString synopsis; // the arguments after the name, for the usage text
    QString summary;
    unsigned options; // Option flags
    int minPositional;
    int maxPositional;
    void (*run)(const Arguments &);
    // Checks the command line further, before any sign-in (nullptr: nothing more to check).
    void (*check)(const Arguments &) = nullptr;
};

const QVector<Command> &Commands();
const Command *FindCommand(const QString &name);

void RunInit(const Arguments &args);
void RunAddOperator(const Arguments &args);
void RunPasswd(const Arguments &args);
void RunAddIdentity(const Arguments &args);
void RunSetPermissions(const Arguments &args);
void RunList(const Arguments &args);
void RunDemo(const Arguments &args);
void RunServerInit(const Arguments &args);
void RunServerAddDesk(const Arguments &args);
void RunUpgrade(const Arguments &args);
// upgrade on a directory that names a server (ServerCommands.cpp).
void RunServerUpgrade(const Arguments &args, const QString &directory);
void RunUnlock(const Arguments &args);
void RunMigrateToServer(const Arguments &args);
void RunImportLegacy(const Arguments &args);
void RunJournal(const Arguments &args);
void CheckJournalArguments(const Arguments &args);
// Deletes the journal's rows older than `before` and records that, in one transaction.
void PruneJournal(const QString &directory, const QDateTime &before);
void RunBackup(const Arguments &args);
void RunRestore(const Arguments &args);

// The data directory the command works on: --dir, or the optional first positional
// argument where the command takes one, else DefaultDirectory(): the data directory of
// the renshi program beside it. Checked to exist; ends in a separator.
QString TargetDirectory(const Arguments &args, bool positionalDirectory);

// Prints to standard output / standard error as UTF-8.
void Say(const QString &text);
void Warn(const QString &text);

} // namespace admin
