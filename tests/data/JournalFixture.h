#pragma once

// What the journal tests share: a record left waiting in a table file, and a journal that
// refuses every row, on the store of the data directory: on the files a file nobody may
// write (chattr +i, or chmod for a user that is not root), on the server a trigger.
// IsSet() is false where neither can be done.

#include "ImmutableFile.h"
#include "Schema.h"
#include "TableFixture.h"

#include <QDir>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace fixture {

inline QString JournalFile(const QString &directory) {
    return QDir(directory).filePath(JournalTable().FileName());
}

// A record of 修改身份 naming `target`, left waiting in the table file `path` by a program
// killed before the record moved into the journal (on the files alone).
inline void LeaveWaitingRecord(const QString &path, const QString &target) {
    Exec(path, QStringLiteral("CREATE TABLE 日志待转 (时间 TEXT, 工作站 TEXT, 系统用户 TEXT, "
                              "操作员 TEXT, 事件 TEXT, 对象 TEXT, 内容 TEXT); "
                              "INSERT INTO 日志待转 VALUES ('2026-12-17T01:00:00.000Z', "
                              "'desk', 'user', 'tester', '修改身份', '%1', '');")
                   .arg(target));
}

class RefusingJournal {
public:
    explicit RefusingJournal(const QString &directory) : path_(JournalFile(directory)) {
        if (OnServer()) {
            server::Exec(path_, QStringLiteral("CREATE FUNCTION 拒绝() RETURNS trigger LANGUAGE "
                                               "plpgsql AS $$ BEGIN RAISE insufficient_privilege; "
                                               "END $$; CREATE TRIGGER 拒绝 BEFORE INSERT ON 日志 "
                                               "FOR EACH ROW EXECUTE FUNCTION 拒绝();"));
            set_ = true;
            return;
        }
        immutable_ = std::make_unique<ImmutableFile>(path_);
        set_ = immutable_->IsSet() || (geteuid() != 0 && ::chmod(qPrintable(path_), 0444) == 0);
    }
    ~RefusingJournal() {
        if (OnServer())
            server::Exec(path_, QStringLiteral("DROP TRIGGER 拒绝 ON 日志; DROP FUNCTION 拒绝();"));
        else if (immutable_ && !immutable_->IsSet())
            ::chmod(qPrintable(path_), 0600);
    }
    RefusingJournal(const RefusingJournal &) = delete;
    RefusingJournal &operator=(const RefusingJournal &) = delete;

    bool IsSet() const { return set_; }

private:
    QString path_;
    std::unique_ptr<ImmutableFile> immutable_;
    bool set_ = false;
};

} // namespace fixture
