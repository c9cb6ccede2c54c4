#pragma once

#include <QString>
#include <stdexcept>

// A file that cannot be read or written: its message is for the user, in Chinese, and
// names the cell or part of the file where it can.
class SheetError : public std::runtime_error {
public:
    explicit SheetError(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString &message() const { return message_; }

private:
    QString message_;
};
