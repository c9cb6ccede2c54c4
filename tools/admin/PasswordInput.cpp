#include "PasswordInput.h"

#include "Errors.h"

#include <QStringDecoder>
#include <csignal>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace admin {

namespace {

// Echo is switched off while a password is typed; an interrupt must not leave the
// terminal silent.
termios savedTerminal;
volatile sig_atomic_t echoOff = 0;

void RestoreAndReraise(int signal) {
    if (echoOff)
        tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

class EchoOff {
public:
    EchoOff() {
        if (tcgetattr(STDIN_FILENO, &savedTerminal) != 0)
            throw ToolError(QStringLiteral("无法读取终端设置"));
        termios quiet = savedTerminal;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        previousInt_ = std::signal(SIGINT, RestoreAndReraise);
        previousTerm_ = std::signal(SIGTERM, RestoreAndReraise);
        previousHup_ = std::signal(SIGHUP, RestoreAndReraise);
        if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) != 0)
            throw ToolError(QStringLiteral("无法关闭终端回显"));
        echoOff = 1;
    }
    ~EchoOff() {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
        echoOff = 0;
        std::signal(SIGINT, previousInt_);
        std::signal(SIGTERM, previousTerm_);
        std::signal(SIGHUP, previousHup_);
    }
    EchoOff(const EchoOff &) = delete;
    EchoOff &operator=(const EchoOff &) = delete;

private:
    void (*previousInt_)(int) = SIG_DFL;
    void (*previousTerm_)(int) = SIG_DFL;
    void (*previousHup_)(int) = SIG_DFL;
};

// One line from standard input without its line end ("\n" or "\r\n"); nothing else is
// trimmed. Reads byte by byte so that nothing after the line is consumed.
Secret ReadLine() {
    std::string line;
    bool sawAnything = false;
    for (;;) {
        char c;
        ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            Secret wipe(std::move(line));
            throw ToolError(QStringLiteral("读标准输入失败"));
        }
        if (n == 0)
            break;
        sawAnything = true;
        if (c == '\n')
            break;
        if (line.size() >= size_t(MaxPasswordBytes)) {
            Secret wipe(std::move(line));
            throw ToolError(QStringLiteral("口令太长（最多 %1 字节）").arg(MaxPasswordBytes));
        }
        line.push_back(c);
    }
    if (!sawAnything)
        throw ToolError(QStringLiteral("标准输入里没有口令"));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return Secret(std::move(line));
}

// Called with echo off already: once the prompt shows, whatever is typed stays unseen
// and is not flushed away.
Secret Prompt(const QString &text) {
    std::fputs(text.toUtf8().constData(), stderr);
    std::fflush(stderr);
    return ReadLine();
}

QString Decode(const Secret &secret) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text =
        decoder.decode(QByteArrayView(secret.Bytes().data(), qsizetype(secret.Bytes().size())));
    if (decoder.hasError()) {
        WipeString(text);
        throw ToolError(QStringLiteral("口令不是有效的 UTF-8 文本"));
    }
    return text;
}

} // namespace

QString ReadSignInPassword(bool fromStdin, const QString &jobNo) {
    const QString prompt = QStringLiteral("操作员 %1 的口令：").arg(jobNo);
    if (fromStdin && !isatty(STDIN_FILENO))
        return Decode(ReadLine());
    if (!isatty(STDIN_FILENO))
        throw ToolError(QStringLiteral("标准输入不是终端；请用 --password-stdin "
                                       "从标准输入读口令"));
    EchoOff quiet;
    return Decode(Prompt(prompt));
}

QString ReadNewPassword(PasswordSource source) {
    if (source == PasswordSource::None)
        return QString();

    Secret password;
    if (source == PasswordSource::Stdin) {
        if (isatty(STDIN_FILENO)) {
            // Someone types the line at a terminal: it must not show on the screen.
            EchoOff quiet;
            password = Prompt(QStringLiteral("新口令："));
        } else {
            password = ReadLine();
        }
    } else {
        if (!isatty(STDIN_FILENO))
            throw ToolError(QStringLiteral("标准输入不是终端；请用 --password-stdin "
                                           "从标准输入读口令"));
        EchoOff quiet;
        password = Prompt(QStringLiteral("新口令："));
        if (!password.IsEmpty()) {
            Secret again = Prompt(QStringLiteral("再输一次："));
            if (!(again == password))
                throw ToolError(QStringLiteral("两次输入的口令不一样；什么也没有改"));
        }
    }
    if (password.IsEmpty())
        throw ToolError(QStringLiteral("口令为空；不设口令请用 --no-password"));
    return Decode(password);
}

} // namespace admin
