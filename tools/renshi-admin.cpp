// renshi-admin: creates the three tables beside the program, adds operators and
// identities, sets passwords and permission flags, and builds a demo data set.

#include "Exceptions.h"
#include "Journal.h"
#include "admin/Arguments.h"
#include "admin/Commands.h"
#include "admin/Errors.h"
#include "admin/Help.h"
#include "admin/Rows.h"
#include "admin/SignInForTool.h"
#include "admin/ToolJournal.h"

#include <QCoreApplication>
#include <sodium.h>

using namespace admin;

namespace {

int Run(int argc, char **argv) {
    const QStringList args = DecodeArguments(argc, argv);
    if (args.isEmpty())
        throw UsageError(QStringLiteral("缺少命令"));
    const QString &name = args.first();
    if (name == QLatin1String("--version")) {
        if (args.size() > 1)
            throw UsageError(QStringLiteral("--version 不带参数"));
        Say(VersionText());
        return ExitOk;
    }
    if (name == QLatin1String("--help") || name == QLatin1String("-h") ||
        name == QLatin1String("help")) {
        if (args.size() > 2)
            throw UsageError(QStringLiteral("参数个数不对\n用法：renshi-admin help [命令]"));
        if (args.size() == 2 && !FindCommand(args[1]))
            throw UsageError(QStringLiteral("没有命令 %1").arg(args[1]));
        Say(args.size() > 1 ? CommandHelp(args[1]) : GeneralHelp());
        return ExitOk;
    }
    const Command *command = FindCommand(name);
    if (!command)
        throw UsageError(QStringLiteral("没有命令 %1").arg(name));

    const Arguments parsed = ParseArguments(args.mid(1), command->options);
    if (parsed.help) {
        Say(CommandHelp(command->name));
        return ExitOk;
    }
    const auto count = parsed.positional.size();
    if (count < command->minPositional || count > command->maxPositional)
        throw UsageError(QStringLiteral("参数个数不对\n用法：renshi-admin %1 %2")
                             .arg(command->name, command->synopsis));
    if (command->check)
        command->check(parsed);
    if (sodium_init() < 0)
        throw ToolError(QStringLiteral("libsodium 初始化失败"));
    // What the tool does is recorded in the journal as the tool's own doing.
    SetJournalOperator(kToolOperator);
    // A server reached through its functions ends the session when the command is done.
    const SessionsEnd sessionsEnd;
    if (command->options & OptAs)
        SignInForCommand(parsed, TargetDirectory(parsed, false), command->options & OptNoPassword);
    command->run(parsed);
    return ExitOk;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    try {
        return Run(argc, argv);
    } catch (const UsageError &e) {
        Warn(e.Message());
        Warn(QStringLiteral("用 renshi-admin --help 查看用法"));
        return ExitUsage;
    } catch (const ToolError &e) {
        Warn(e.Message());
        return ExitFailure;
    } catch (const Exception &e) {
        Warn(WithSystemReason(e));
        return ExitFailure;
    } catch (const std::exception &e) {
        Warn(QString::fromUtf8(e.what()));
        return ExitFailure;
    }
}
