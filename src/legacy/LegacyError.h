#pragma once

#include <QString>
#include <stdexcept>

// A table file of the earlier system that cannot be read. The message is in Chinese and
// names the file.
class LegacyError : public std::runtime_error {
public:
    explicit LegacyError(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString &Message() const noexcept { return message_; }

private:
    QString message_;
};
