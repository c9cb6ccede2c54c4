// Making and filling the personnel file's table files (the tool's init, demo, upgrade).

#include "PersonnelFiles.h"

#include "PersonnelStore.h"

#include "EngineMessages.h"
#include "NewFile.h"
#include "PersonnelFile.h"
#include "SqlText.h"
#include "SqliteConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace sqlite {
namespace {

QString FileName(const QString &path) {
    return QFileInfo(path).fileName();
}

// One write transaction over a file opened for a load; rolled back unless committed.
class Load {
public:
    explicit Load(const QString &path) {
        connection_.Open(path, false);
        connection_.Execute("PRAGMA main.journal_mode=DELETE; PRAGMA main.synchronous=FULL; "
                            "PRAGMA cache_size=-65536; BEGIN IMMEDIATE");
        open_ = true;
    }
    ~Load() {
        if (open_)
            sqlite3_exec(connection_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    SqliteConnection &Connection() { return connection_; }
    void Commit() {
        connection_.Execute("COMMIT");
        open_ = false;
    }

private:
    SqliteConnection connection_;
    bool open_ = false;
};

qint64 CountOf(SqliteConnection &connection, const QString &table) {
    StatementUse count(connection, "SELECT count(*) FROM " + QuotedIdentifier(table));
    count.Step();
    return sqlite3_column_int64(count.Get(), 0);
}

} // namespace
} // namespace sqlite

using namespace sqlite;

void CreatePersonnelFiles(const QString &directory) {
    const QString people = PeopleFilePath(directory);
    const QString dictionary = DictionaryFilePath(directory);
    for (const QString &path : {people, dictionary})
        if (QFileInfo::exists(path))
            throw EDatabaseError(
                QStringLiteral("表文件 '%1' 已存在，不会覆盖").arg(QDir::toNativeSeparators(path)));
    CreateFileWithSchema(directory, FileName(people), PeopleFileSchema());
    try {
        CreateFileWithSchema(directory, FileName(dictionary), DictionaryFileSchema());
    } catch (...) {
        QFile::remove(people);
        throw;
    }
}

int LoadDictionaryEntries(const QString &directory, const QVector<DictionaryEntry> &entries) {
    Load load(DictionaryFilePath(directory));
    int added = 0;
    for (const DictionaryEntry &entry : entries) {
        StatementUse insert(load.Connection(),
                            "INSERT OR IGNORE INTO " + QuotedIdentifier(dictionary::Table) +
                                " (\"字典\", \"代码\", \"名称\", \"拼音缩写\", \"上级代码\", "
                                "\"级别\", \"停用\", \"来源\") VALUES (?1, ?2, ?3, ?4, ?5, ?6, "
                                "?7, ?8)");
        const QString texts[] = {entry.dictionary, entry.code,       entry.name,
                                 entry.initials,   entry.parentCode, entry.grade};
        for (int i = 0; i < 6; ++i) {
            if (texts[i].isEmpty())
                sqlite3_bind_null(insert.Get(), i + 1);
            else
                insert.BindText(i + 1, texts[i]);
        }
        insert.BindInt(7, entry.retired ? 1 : 0);
        insert.BindText(8, entry.source.isEmpty() ? dictionary::OwnSource : entry.source);
        insert.Step();
        added += sqlite3_changes(load.Connection().Handle());
    }
    load.Commit();
    return added;
}

void LoadPeople(const QString &directory, const QVector<PersonRecord> &records) {
    Load load(PeopleFilePath(directory));
    for (const PersonRecord &record : records) {
        try {
            PutPerson(load.Connection(), record, 0, 1);
            PutRows(load.Connection(), record);
        } catch (const EDatabaseError &error) {
            throw EDatabaseError(QStringLiteral("档案 %1 不能载入：%2")
                                     .arg(record.value(person::FileNo), error.Message()),
                                 error.SystemError());
        }
    }
    load.Commit();
}

PersonnelCounts CountPersonnel(const QString &directory) {
    if (!HasPersonnelFiles(directory))
        throw EPersonnelMissing();
    PersonnelCounts counts;
    SqliteConnection people;
    people.Open(PeopleFilePath(directory), true);
    counts.people = CountOf(people, personnel::PeopleTable);
    for (const QString &table :
         {personnel::EducationTable, personnel::ResumeTable, personnel::FamilyTable})
        counts.rowsBelow += CountOf(people, table);
    SqliteConnection dictionary;
    dictionary.Open(DictionaryFilePath(directory), true);
    counts.dictionary = CountOf(dictionary, dictionary::Table);
    return counts;
}
