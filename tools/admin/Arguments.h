#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace admin {

// The options a command accepts.
enum Option : unsigned {
    OptDir = 0x1,             // --dir DIR, --dir=DIR
    OptPasswordStdin = 0x2,   // --password-stdin
    OptNoPassword = 0x4,      // --no-password
    OptForce = 0x8,           // --force
    OptReplace = 0x10,        // --replace
    OptOwner = 0x20,          // --owner ROLE, --owner=ROLE
    OptAs = 0x40,             // --as JOB_NO, --as=JOB_NO
    OptMustChange = 0x80,     // --must-change
    OptJournalFilter = 0x100, // --since T, --until T, --operator JOB_NO, --event E, --csv
    OptPruneBefore = 0x200,   // --prune-before DATE
};

struct Arguments {
    QStringList positional;
    std::optional<QString> dir;
    std::optional<QString> owner;
    std::optional<QString> as; // the operator who signs in for the command
    bool passwordStdin = false;
    bool noPassword = false;
    bool mustChange = false; // a new password to be replaced at the next sign-in
    bool force = false;
    bool replace = false;
    bool help = false;
    // The journal's rows: the bounds as typed (JournalTime.h reads them), who and what.
    std::optional<QString> since;
    std::optional<QString> until;
    std::optional<QString> operatorNo;
    std::optional<QString> event;
    bool csv = false;
    std::optional<QString> pruneBefore;
};

// Splits a command's arguments into options and positional ones with a QCommandLineParser
// that knows the options in `allowed`; options may stand anywhere and "--" ends them.
// Throws UsageError for the first argument at fault: an option the command does not take,
// and any attempt to give a password on the command line.
Arguments ParseArguments(const QStringList &args, unsigned allowed);

// Decodes argv as UTF-8; throws UsageError for bytes that are not UTF-8.
QStringList DecodeArguments(int argc, char **argv);

} // namespace admin
