#include "Arguments.h"

#include "Errors.h"

#include <QStringDecoder>

namespace admin {

namespace {

bool IsPasswordOption(const QString &arg) {
    return arg == QLatin1String("--password") || arg.startsWith(QLatin1String("--password=")) ||
           arg == QLatin1String("-p");
}

} // namespace

Arguments ParseArguments(const QStringList &args, unsigned allowed) {
    Arguments result;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (optionsEnded || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            result.positional << arg;
        } else if (arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            result.help = true;
        } else if ((allowed & OptDir) &&
                   (arg == QLatin1String("--dir") || arg.startsWith(QLatin1String("--dir=")))) {
            if (result.dir)
                throw UsageError(QStringLiteral("--dir 只能给一次"));
            if (arg == QLatin1String("--dir")) {
                if (i + 1 >= args.size())
                    throw UsageError(QStringLiteral("--dir 后面缺少目录"));
                result.dir = args[++i];
            } else {
                result.dir = arg.mid(6);
            }
            if (result.dir->isEmpty())
                throw UsageError(QStringLiteral("--dir 的目录为空"));
        } else if ((allowed & OptPasswordStdin) && arg == QLatin1String("--password-stdin")) {
            result.passwordStdin = true;
        } else if ((allowed & OptNoPassword) && arg == QLatin1String("--no-password")) {
            result.noPassword = true;
        } else if ((allowed & OptForce) && arg == QLatin1String("--force")) {
            result.force = true;
        } else if ((allowed & OptReplace) && arg == QLatin1String("--replace")) {
            result.replace = true;
        } else if (IsPasswordOption(arg)) {
            // A password in argv is visible to every user of the machine (ps, /proc).
            throw UsageError(QStringLiteral("口令不能写在命令行上；请在终端输入，"
                                            "或用 --password-stdin 从标准输入读"));
        } else {
            throw UsageError(QStringLiteral("不认识的选项 %1").arg(arg));
        }
    }
    if (result.passwordStdin && result.noPassword)
        throw UsageError(QStringLiteral("--password-stdin 和 --no-password 不能同时使用"));
    return result;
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
