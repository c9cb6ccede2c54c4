#pragma once

#include <QString>
#include <stdexcept>

namespace admin {

// A request the tool refuses or cannot carry out: exit code 1.
class ToolError : public std::runtime_error {
public:
    explicit ToolError(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString &Message() const { return message_; }

private:
    QString message_;
};

// A command line the tool does not understand: exit code 2.
class UsageError : public ToolError {
public:
    using ToolError::ToolError;
};

enum ExitCode { ExitOk = 0, ExitFailure = 1, ExitUsage = 2 };

} // namespace admin
