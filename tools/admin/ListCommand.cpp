#include "AccountState.h"
#include "Commands.h"
#include "DataStore.h"
#include "Errors.h"
#include "Exceptions.h"
#include "Journal.h"
#include "JournalFiles.h"
#include "Password.h"
#include "Printable.h"
#include "Rows.h"
#include "Schema.h"
#include "SignInLimit.h"
#include "Table.h"

#include <QFileInfo>

namespace admin {

namespace {

// What the list shows of a "口令" value: whether a password is set, never the hash; a
// value that matches no password (not a hash, or one whose cost settings are refused)
// is marked, since that operator cannot sign in.
QString PasswordMark(const QString &stored) {
    switch (ClassifyStoredPassword(stored)) {
    case StoredPassword::None:
        return QStringLiteral("（无）");
    case StoredPassword::Hash:
        return QStringLiteral("（已设）");
    case StoredPassword::Unusable:
        break;
    }
    return QStringLiteral("（无效，不能登录）");
}

// Whether a count of failed sign-ins locks the account until an administrator unlocks it.
bool Locked(const QString &failures) {
    bool isNumber = false;
    const qlonglong count = failures.trimmed().toLongLong(&isNumber);
    return isNumber && SignInLimit::Locks(int(qMin<qlonglong>(count, SignInLimit::LockFailures)));
}

// Prints every row of one table, column by column, in table order, every name and value
// escaped for the terminal. The password column shows only whether a password is set. A table that
// cannot be read whole is reported on standard error; false then.
// `hashesHidden`: the server's functions never give the hash, so whether one is set is
// not known here.
bool ListTable(const QString &directory, const TableDef &def, bool hashesHidden) {
    try {
        std::unique_ptr<TTable> opened = OpenForReading(directory, def);
        TTable &table = *opened;
        // A damaged file can read as a good one with rows or pages missing.
        table.CheckFile();
        const int count = CountRows(table);
        Say(QStringLiteral("%1（%2 行）").arg(def.FileName()).arg(count));
        const bool personnel = def.stem == PersonnelTable().stem;
        const QStringList missingState = personnel ? MissingAccountState(table) : QStringList();
        if (!missingState.isEmpty())
            Say(QStringLiteral("  （%1，%2）")
                    .arg(AccountStateMissingText(def.FileName(), missingState), UpgradeHint()));
        const TField *failures = personnel ? table.FindField(Col::Failures) : nullptr;
        for (int row = 0; row < count; ++row) {
            QStringList cells;
            for (int column = 0; column < table.FieldCount(); ++column) {
                const QString &name = table.ColumnName(column);
                QString text = table.DisplayText(row, column);
                if (name.compare(Col::Password, Qt::CaseInsensitive) == 0)
                    text = hashesHidden ? QStringLiteral("（服务器核对，不可见）")
                                        : PasswordMark(text);
                cells << Printable(name) + QLatin1Char('=') + Printable(text);
            }
            if (!table.ReadError().isEmpty())
                throw EDatabaseError(table.ReadError());
            if (failures && Locked(table.DisplayText(row, failures->Index())))
                cells << QStringLiteral("（已锁定，renshi-admin unlock 可解锁）");
            Say(QStringLiteral("  ") + cells.join(QStringLiteral("  ")));
        }
        return true;
    } catch (const Exception &e) {
        Warn(QStringLiteral("%1：无法读取（%2）").arg(def.FileName(), WithSystemReason(e)));
        return false;
    }
}

// The journal's rows are many and `renshi-admin journal` shows them: here only how many,
// or that the directory has no journal. False when it cannot be read. Through the
// server's functions only an operator who may enter 系统维护 reads it: for another, what
// the server says is a note, not a failure.
bool ListJournal(const QString &directory, bool throughFunctions) {
    const QString file = JournalTable().FileName();
    if (throughFunctions) {
        try {
            Say(QStringLiteral("%1（%2 行，renshi-admin journal 列出各行）")
                    .arg(file)
                    .arg(OpenJournal(directory, JournalFilter())->Count()));
        } catch (const Exception &e) {
            Say(QStringLiteral("%1（%2）").arg(file, e.Message()));
        }
        return true;
    }
    try {
        if (!HasJournal(directory)) {
            Say(JournalMissingText());
            return true;
        }
        const int count = OpenJournal(directory, JournalFilter())->Count();
        Say(QStringLiteral("%1（%2 行，renshi-admin journal 列出各行）").arg(file).arg(count));
        return true;
    } catch (const Exception &e) {
        Warn(QStringLiteral("%1：无法读取（%2）").arg(file, WithSystemReason(e)));
        return false;
    }
}

} // namespace

void RunList(const Arguments &args) {
    const QString directory = TargetDirectory(args, false);
    const std::unique_ptr<DataStore> store = OpenDataStore(directory);
    const bool hashesHidden = store->NeedsSignIn();
    if (!store->ServiceFile().isEmpty())
        Say(QStringLiteral("存储：%1，由服务文件 %2 指定%3")
                .arg(store->Description(), store->ServiceFile(),
                     hashesHidden ? QStringLiteral("，经服务器的函数读写") : QString()));
    else
        Say(QStringLiteral("存储：%1 中的表文件").arg(directory));
    QStringList unreadable;
    for (const TableDef &def : AllTables()) {
        if (!ListTable(directory, def, hashesHidden))
            unreadable << def.FileName();
    }
    if (!ListJournal(directory, hashesHidden))
        unreadable << JournalTable().FileName();
    if (!unreadable.isEmpty())
        throw ToolError(QStringLiteral("有 %1 张表读不了：%2")
                            .arg(unreadable.size())
                            .arg(unreadable.join(QStringLiteral("、"))));
}

} // namespace admin
