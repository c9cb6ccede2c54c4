#pragma once

#include <QString>
#include <exception>
#include <string>

// Errors raised by the table objects and the window layer. They carry the exact text the
// operator sees in the error box; the box adds the closing full stop, not the thrower.
class Exception : public std::exception {
public:
    explicit Exception(QString message);
    const QString &Message() const noexcept { return message_; }
    // A message in whole sentences with their own closing punctuation: the box adds none.
    virtual bool Punctuated() const noexcept { return false; }
    const char *what() const noexcept override { return utf8_.c_str(); }

private:
    QString message_;
    std::string utf8_;
};

// A table object's own failures, and the engine's messages passed on by it. Where the
// operating system refused something, its error number comes along (0 otherwise), so that
// a tool can add the system's own reason to the message.
class EDatabaseError : public Exception {
public:
    explicit EDatabaseError(QString message, int systemError = 0)
        : Exception(std::move(message)), systemError_(systemError) {}
    int SystemError() const noexcept { return systemError_; }

private:
    int systemError_ = 0;
};

// A load meant for empty tables found rows in `Table()`; nothing was written.
class ETableHoldsRows : public EDatabaseError {
public:
    ETableHoldsRows(QString message, QString table)
        : EDatabaseError(std::move(message)), table_(std::move(table)) {}
    const QString &Table() const noexcept { return table_; }

private:
    QString table_;
};

// A journal that exists could not be written (Journal.h): the change it was to record is
// not stored. The message names the journal.
class EJournalError : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// An account action that the server's own checks refused (工号管理: the job number exists,
// the last operator who may enter 系统维护), with the message the window shows as it stands.
class EAccountRefused : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// A column position outside the table: "列表索引越界 (%d)".
class EListError : public Exception {
public:
    using Exception::Exception;
};
