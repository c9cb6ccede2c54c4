#include "Arguments.h"

#include "Errors.h"

#include <QCommandLineParser>
#include <QStringDecoder>

namespace admin {

namespace {

struct OptionSpec {
    Option flag;
    const char *name;
    bool takesValue;
    const char *valueName = "";
};

// The options besides --help; a command's parser holds those the command takes.
constexpr OptionSpec kOptions[] = {
    {OptDir, "dir", true, "DIR"},
    {OptPasswordStdin, "password-stdin", false},
    {OptNoPassword, "no-password", false},
    {OptForce, "force", false},
    {OptReplace, "replace", false},
    {OptOwner, "owner", true, "ROLE"},
    {OptAs, "as", true, "JOB_NO"},
    {OptMustChange, "must-change", false},
    {OptJournalFilter, "since", true, "T"},
    {OptJournalFilter, "until", true, "T"},
    {OptJournalFilter, "operator", true, "JOB_NO"},
    {OptJournalFilter, "event", true, "E"},
    {OptJournalFilter, "csv", false},
    {OptPruneBefore, "prune-before", true, "DATE"},
};

const OptionSpec *Known(const QString &name) {
    for (const OptionSpec &known : kOptions) {
        if (name == QLatin1String(known.name))
            return &known;
    }
    return nullptr;
}

bool TakesValue(const QString &name) {
    const OptionSpec *known = Known(name);
    return known && known->takesValue;
}

// QCommandLineParser also reads "--h" as -h, "-hh" as -h -h and "--force=x" as --force with
// a value it then rejects; the tool takes each option in one spelling only.
bool IsOwnSpelling(const QString &arg, const QString &name) {
    if (name.size() == 1)
        return arg == QLatin1Char('-') + name;
    const QString plain = QStringLiteral("--") + name;
    return arg == plain || (TakesValue(name) && arg.startsWith(plain + QLatin1Char('=')));
}

bool IsPasswordOption(const QString &arg) {
    return arg == QLatin1String("--password") || arg.startsWith(QLatin1String("--password=")) ||
           arg == QLatin1String("-p");
}

// One command's command line, read by a QCommandLineParser that knows the options the
// command takes.
class CommandLine {
public:
    explicit CommandLine(unsigned allowed) : allowed_(allowed) {
        parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
        parser_.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
        parser_.addOption(
            QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
        for (const OptionSpec &known : kOptions) {
            if (!(allowed & known.flag))
                continue;
            const QString name = QString::fromLatin1(known.name);
            parser_.addOption(
                known.takesValue
                    ? QCommandLineOption(name, QString(), QString::fromLatin1(known.valueName))
                    : QCommandLineOption(name));
        }
    }

    // The parser reports what it found but not which argument each finding came from, and
    // collects every fault rather than stopping at the first. So each argument is first
    // read on its own, in the context the whole line gives it (the value of the option
    // before it, or after "--"): the first one at fault is named as it was typed, and its
    // fault is the one reported. Then the whole line is read for the result.
    Arguments Parse(const QStringList &args) {
        const QString program = QStringLiteral("renshi-admin");
        QString awaiting; // the option whose value the next argument is
        bool optionsEnded = false;
        QStringList given;
        for (const QString &arg : args) {
            if (!awaiting.isEmpty()) { // the option's value, whatever it looks like
                CheckValue(awaiting, arg);
                awaiting.clear();
                continue;
            }
            if (optionsEnded)
                continue;
            parser_.parse({program, arg});
            if (parser_.optionNames().isEmpty() && parser_.unknownOptionNames().isEmpty()) {
                optionsEnded = parser_.positionalArguments().isEmpty(); // "--"
                continue;
            }
            CheckOption(arg);
            const QString name = parser_.optionNames().first();
            if (!TakesValue(name))
                continue;
            if (given.contains(name))
                throw UsageError(QStringLiteral("--%1 只能给一次").arg(name));
            given << name;
            if (parser_.values(name).isEmpty())
                awaiting = name;
            else
                CheckValue(name, parser_.value(name));
        }
        if (!awaiting.isEmpty())
            throw UsageError(QStringLiteral("--%1 后面缺少%2").arg(awaiting, ValueShown(awaiting)));
        if (!parser_.parse(QStringList{program} + args)) // every fault it knows is caught above
            throw UsageError(parser_.errorText());
        return Result();
    }

private:
    bool Takes(Option option) const { return allowed_ & option; }

    // An argument the parser read on its own as one or more options, known or not.
    void CheckOption(const QString &arg) const {
        if (IsPasswordOption(arg)) {
            // A password in argv is visible to every user of the machine (ps, /proc).
            throw UsageError(QStringLiteral("口令不能写在命令行上；请在终端输入，"
                                            "或用 --password-stdin 从标准输入读"));
        }
        const QStringList found = parser_.optionNames();
        if (!parser_.unknownOptionNames().isEmpty() || found.size() != 1 ||
            !IsOwnSpelling(arg, found.first()))
            throw UsageError(QStringLiteral("不认识的选项 %1").arg(arg));
    }

    // What an option's value is, as the messages name it.
    static QString ValueShown(const QString &name) {
        if (name == QLatin1String("dir"))
            return QStringLiteral("目录");
        if (name == QLatin1String("as") || name == QLatin1String("operator"))
            return QStringLiteral("工号");
        if (name == QLatin1String("since") || name == QLatin1String("until"))
            return QStringLiteral("时间");
        if (name == QLatin1String("event"))
            return QStringLiteral("事件");
        if (name == QLatin1String("prune-before"))
            return QStringLiteral("日期");
        return QStringLiteral("角色");
    }

    static void CheckValue(const QString &name, const QString &value) {
        if (value.isEmpty())
            throw UsageError(QStringLiteral("--%1 的%2为空").arg(name, ValueShown(name)));
    }

    bool IsSet(Option option, const char *name) const {
        return Takes(option) && parser_.isSet(QString::fromLatin1(name));
    }

    std::optional<QString> ValueOf(Option option, const char *name) const {
        if (!IsSet(option, name))
            return std::nullopt;
        return parser_.value(QString::fromLatin1(name));
    }

    Arguments Result() const {
        Arguments result;
        result.positional = parser_.positionalArguments();
        if (IsSet(OptDir, "dir"))
            result.dir = parser_.value(QStringLiteral("dir"));
        if (IsSet(OptOwner, "owner"))
            result.owner = parser_.value(QStringLiteral("owner"));
        if (IsSet(OptAs, "as"))
            result.as = parser_.value(QStringLiteral("as"));
        result.passwordStdin = IsSet(OptPasswordStdin, "password-stdin");
        result.noPassword = IsSet(OptNoPassword, "no-password");
        result.mustChange = IsSet(OptMustChange, "must-change");
        result.force = IsSet(OptForce, "force");
        result.replace = IsSet(OptReplace, "replace");
        result.help = parser_.isSet(QStringLiteral("help"));
        result.since = ValueOf(OptJournalFilter, "since");
        result.until = ValueOf(OptJournalFilter, "until");
        result.operatorNo = ValueOf(OptJournalFilter, "operator");
        result.event = ValueOf(OptJournalFilter, "event");
        result.csv = IsSet(OptJournalFilter, "csv");
        result.pruneBefore = ValueOf(OptPruneBefore, "prune-before");
        if (result.passwordStdin && result.noPassword)
            throw UsageError(QStringLiteral("--password-stdin 和 --no-password 不能同时使用"));
        return result;
    }

    unsigned allowed_;
    QCommandLineParser parser_;
};

} // namespace

Arguments ParseArguments(const QStringList &args, unsigned allowed) {
    return CommandLine(allowed).Parse(args);
}

QStringList DecodeArguments(int argc, char **argv) {
    QStringList result;
    for (int i = 1; i < argc; ++i) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString arg = decoder.decode(QByteArrayView(argv[i]));
        if (decoder.hasError())
            throw UsageError(QStringLiteral("第 %1 个参数不是有效的 UTF-8 文本").arg(i));
        result << arg;
    }
    return result;
}

} // namespace admin
