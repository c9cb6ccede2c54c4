// The personnel file on table files.

#include "PersonnelFile.h"

#include "ColumnTypes.h"
#include "EngineMessages.h"
#include "GroupRight.h"
#include "JournalFile.h"
#include "PersonnelJournal.h"
#include "SqlText.h"
#include "SqliteConnection.h"
#include "WaitingRecords.h"
#include "sql/JournalSql.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <list>
#include <sqlite3.h>
#include <unistd.h>

namespace sqlite {

namespace {

using namespace personnel;

QByteArray Q(const QString &name) {
    return QuotedIdentifier(name);
}
const QString &ColumnName(person::Column c) {
    return PersonColumns()[c].name;
}
QByteArray Col(person::Column c) {
    return Q(ColumnName(c));
}

// Every text past the last character a prefix can continue with.
const QString kPastEverything = QString::fromUcs4(U"\U0010FFFF");

QString TextAt(sqlite3_stmt *statement, int column) {
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, column)) : QString();
}

void BindValue(StatementUse &use, int parameter, const QString &text) {
    if (text.isEmpty())
        sqlite3_bind_null(use.Get(), parameter);
    else
        use.BindText(parameter, text);
}

// What both files' connections share: the directory, who acts, the journal's move.
struct Context {
    QString directory;
    QString operatorJobNo;
    QString journalPath;
    SqliteConnection people;     // 档案.db
    SqliteConnection dictionary; // 字典.db
    bool peopleReadOnly = false;
    bool dictionaryReadOnly = false;
    std::unique_ptr<QObject> moveContext;
    bool moveScheduled = false;
    QVector<SqliteConnection *> waiting; // connections whose file holds records to move

    void Require(const QStringList &groups) {
        if (!OperatorHolds(directory, operatorJobNo, groups))
            throw EPersonnelRefused(message::NoRight(groups.first()));
    }
    void RequireRead() { Require({group::Personnel, group::Queries, group::Reports}); }

    // Refuses before any write when the journal that exists cannot take its record.
    bool JournalReady() {
        if (!JournalExists(journalPath))
            return false;
        if (::access(QFile::encodeName(journalPath).constData(), W_OK) != 0)
            throw EJournalError(
                JournalWriteFailed(EngineMessage::ForResult(SQLITE_READONLY, journalPath)), errno);
        return true;
    }

    void MoveWaiting() {
        moveScheduled = false;
        const auto connections = waiting;
        waiting.clear();
        for (SqliteConnection *connection : connections) {
            try {
                AttachJournalFile(*connection, journalPath);
                MoveWaitingRecords(*connection);
            } catch (const EDatabaseError &) {
                // They wait in the file, safe, for the next move or whoever next reads
                // the journal, which says what is wrong.
            }
            sqlite3_exec(connection->Handle(), "DETACH DATABASE journal", nullptr, nullptr,
                         nullptr);
        }
    }

    // After a commit that kept a record: with an event loop running (the windows) the
    // record moves at its next turn, so that the one who saved does not wait for it;
    // without one (a tool) before the write returns.
    void RecordKept(SqliteConnection &connection) {
        if (!waiting.contains(&connection))
            waiting.append(&connection);
        if (QThread::currentThread()->loopLevel() == 0) {
            MoveWaiting();
            return;
        }
        if (moveScheduled)
            return;
        if (!moveContext)
            moveContext = std::make_unique<QObject>();
        moveScheduled = true;
        QTimer::singleShot(0, moveContext.get(), [this] { MoveWaiting(); });
    }

    ~Context() {
        if (!waiting.isEmpty())
            MoveWaiting();
    }
};

// One write transaction; rolled back unless committed.
class Write {
public:
    Write(SqliteConnection &connection, bool readOnly) : connection_(connection) {
        if (readOnly)
            throw EDatabaseError(EngineMessage::ForResult(SQLITE_READONLY, connection.Path()));
        if (!connection.StillAtPath())
            throw EDatabaseError(EngineMessage::Replaced(connection.Path()));
        connection_.Execute("BEGIN IMMEDIATE");
        open_ = true;
    }
    ~Write() {
        if (open_)
            sqlite3_exec(connection_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void Commit() {
        connection_.Execute("COMMIT");
        open_ = false;
    }

private:
    SqliteConnection &connection_;
    bool open_ = false;
};

void RefuseUnlessFits(const QString &name, const QString &text, int width) {
    if (width > 0 && CutToWidth(text, width) != text)
        throw EPersonnelRefused(message::TooLong(name, width));
}

void RefuseUnlessValid(const PersonRecord &record) {
    if (record.value(person::FileNo).trimmed().isEmpty())
        throw EPersonnelRefused(message::FileNoEmpty);
    if (record.value(person::Name).trimmed().isEmpty())
        throw EPersonnelRefused(message::NameEmpty);
    const QVector<PersonColumn> &columns = PersonColumns();
    for (int c = 0; c < columns.size(); ++c)
        RefuseUnlessFits(columns[c].name, record.values.value(c),
                         columns[c].kind == PersonColumnKind::Date ? 10 : columns[c].width);
    auto rows = [](const QVector<QStringList> &table, const QVector<PersonColumn> &cols) {
        for (const QStringList &row : table)
            for (int c = 0; c < cols.size(); ++c)
                RefuseUnlessFits(cols[c].name, row.value(c),
                                 cols[c].kind == PersonColumnKind::Date ? 10 : cols[c].width);
    };
    rows(record.education, EducationColumns());
    rows(record.resume, ResumeColumns());
    rows(record.family, FamilyColumns());
}

QByteArray PeopleColumnList() {
    QByteArrayList names;
    for (const PersonColumn &column : PersonColumns())
        names << Q(column.name);
    return names.join(", ");
}

struct RowsTable {
    const QString &name;
    const QVector<PersonColumn> &columns;
    QVector<QStringList> PersonRecord::*rows;
};
const RowsTable kRowsTables[] = {
    {EducationTable, EducationColumns(), &PersonRecord::education},
    {ResumeTable, ResumeColumns(), &PersonRecord::resume},
    {FamilyTable, FamilyColumns(), &PersonRecord::family},
};

// ---- the list --------------------------------------------------------------------------

class FileList final : public PersonList {
public:
    FileList(std::shared_ptr<Context> context, const PersonListFilter &filter)
        : context_(std::move(context)) {
        Select(filter);
    }

    int Count() override { return int(rowids_.size()); }

    const PersonListRow *RowAt(int position) override {
        if (position < 0 || position >= Count())
            return nullptr;
        const int block = position / kBlockRows;
        auto found = blocks_.find(block);
        if (found == blocks_.end()) {
            if (blocks_.size() >= kKeptBlocks) {
                blocks_.remove(order_.front());
                order_.pop_front();
            }
            found = blocks_.insert(block, ReadBlock(block));
            order_.push_back(block);
        }
        return &(*found)[position - block * kBlockRows];
    }

    int PositionOf(const QString &fileNo) override {
        StatementUse find(context_->people, "SELECT rowid FROM " + Q(PeopleTable) + " WHERE " +
                                                Col(person::FileNo) + " = ?1");
        find.BindText(1, fileNo);
        if (!find.Step())
            return -1;
        const qint64 rowid = sqlite3_column_int64(find.Get(), 0);
        const auto at = std::find(rowids_.cbegin(), rowids_.cend(), rowid);
        return at == rowids_.cend() ? -1 : int(at - rowids_.cbegin());
    }

private:
    static constexpr int kBlockRows = 64;
    static constexpr int kKeptBlocks = 16;

    void Select(const PersonListFilter &filter) {
        QByteArrayList conditions;
        QStringList texts;
        auto parameter = [&](const QString &text) {
            texts << text;
            return "?" + QByteArray::number(texts.size());
        };
        if (!filter.everyStatus)
            conditions << Col(person::PersonStatus) + " = " + parameter(QStringLiteral("1"));
        if (!filter.departments.isEmpty()) {
            QJsonArray codes;
            for (const QString &code : filter.departments)
                codes.append(code);
            conditions << Col(person::Department) + " IN (SELECT value FROM json_each(" +
                              parameter(QString::fromUtf8(
                                  QJsonDocument(codes).toJson(QJsonDocument::Compact))) +
                              "))";
        }
        const QString search = filter.search.trimmed();
        if (!search.isEmpty()) {
            const QString lower = AsciiLower(search);
            const QString joined = QString(lower).remove(QLatin1Char(' '));
            auto prefix = [&](const QByteArray &column, const QString &text) {
                return "(" + column + " >= " + parameter(text) + " AND " + column + " < " +
                       parameter(text + kPastEverything) + ")";
            };
            QByteArrayList any;
            any << prefix(Col(person::FileNo), search) << prefix(Col(person::Name), search)
                << prefix(Col(person::PinyinInitials), joined)
                << prefix("replace(" + Col(person::NamePinyin) + ", ' ', '')", joined)
                << prefix(Col(person::CitizenNumber), search);
            conditions << "(" + any.join(" OR ") + ")";
        }
        QByteArray sql = "SELECT rowid FROM " + Q(PeopleTable);
        if (!conditions.isEmpty())
            sql += " WHERE " + conditions.join(" AND ");
        sql += " ORDER BY " + Col(person::NamePinyin) + ", " + Col(person::FileNo);
        OneOffStatement statement(context_->people, sql);
        StatementUse use(context_->people, statement.Get());
        for (int i = 0; i < texts.size(); ++i)
            use.BindText(i + 1, texts[i]);
        while (use.Step())
            rowids_.push_back(sqlite3_column_int64(use.Get(), 0));
    }

    QVector<PersonListRow> ReadBlock(int block) {
        const int first = block * kBlockRows;
        const int last = std::min(Count(), first + kBlockRows);
        QVector<PersonListRow> rows(last - first);
        const QByteArray sql = "SELECT " + Col(person::FileNo) + ", " + Col(person::Name) + ", " +
                               Col(person::Sex) + ", " + Col(person::BirthDate) + ", " +
                               Col(person::Department) + ", " + Col(person::CurrentPost) + ", " +
                               Col(person::PersonStatus) + ", " + Col(person::CitizenNumber) +
                               " FROM " + Q(PeopleTable) + " WHERE rowid = ?1";
        for (int at = first; at < last; ++at) {
            StatementUse read(context_->people, sql);
            read.BindInt(1, rowids_[at]);
            // A person removed since the list was made leaves an empty row.
            if (!read.Step())
                continue;
            sqlite3_stmt *s = read.Get();
            rows[at - first] = {TextAt(s, 0), TextAt(s, 1), TextAt(s, 2), TextAt(s, 3),
                                TextAt(s, 4), TextAt(s, 5), TextAt(s, 6), TextAt(s, 7)};
        }
        return rows;
    }

    std::shared_ptr<Context> context_;
    std::vector<qint64> rowids_;
    QHash<int, QVector<PersonListRow>> blocks_;
    std::list<int> order_;
};

// ---- the dictionaries -----------------------------------------------------------------

class FileDictionaries final : public DictionaryStore {
public:
    FileDictionaries(std::shared_ptr<Context> context, PersonnelStore &people)
        : context_(std::move(context)), people_(people) {}

    QStringList Dictionaries() override {
        QStringList names;
        StatementUse read(context_->dictionary,
                          "SELECT DISTINCT \"字典\" FROM " + Q(dictionary::Table) + " ORDER BY 1");
        while (read.Step())
            names << TextAt(read.Get(), 0);
        return names;
    }

    QVector<DictionaryEntry> Entries(const QString &name) override {
        QVector<DictionaryEntry> entries;
        StatementUse read(context_->dictionary,
                          Select() + " WHERE \"字典\" = ?1 ORDER BY \"代码\"");
        read.BindText(1, name);
        while (read.Step())
            entries << EntryAt(read.Get());
        return entries;
    }

    void Add(const DictionaryEntry &entry) override {
        RefuseUnlessFits(entry);
        context_->Require({group::Maintenance});
        Change(
            [&](Write &) {
                if (Stored(entry.dictionary, entry.code))
                    throw EPersonnelRefused(message::CodeExists);
                Put(entry);
                return DictionaryChangeDetails(QStringLiteral("新增"), std::nullopt, entry);
            },
            entry.dictionary);
    }

    void Change(const QString &storedCode, const DictionaryEntry &entry) override {
        RefuseUnlessFits(entry);
        context_->Require({group::Maintenance});
        Change(
            [&](Write &) -> QString {
                const std::optional<DictionaryEntry> before = Stored(entry.dictionary, storedCode);
                if (!before)
                    throw EPersonnelRefused(EngineMessage::RowGone(context_->dictionary.Path()));
                DictionaryEntry after = entry;
                if (before->source != dictionary::OwnSource) {
                    if (after.code != before->code)
                        throw EPersonnelRefused(message::ShippedCodeFixed);
                    after.source = before->source;
                } else if (after.code != storedCode) {
                    if (Stored(entry.dictionary, after.code))
                        throw EPersonnelRefused(message::CodeExists);
                    if (people_.CodeInUse(entry.dictionary, storedCode))
                        throw EPersonnelRefused(message::CodeInUse);
                }
                if (after.source.isEmpty())
                    after.source = dictionary::OwnSource;
                Delete(entry.dictionary, storedCode);
                Put(after);
                return DictionaryChangeDetails(QStringLiteral("修改"), *before, after);
            },
            entry.dictionary);
    }

    void SetRetired(const QString &name, const QString &code, bool retired) override {
        context_->Require({group::Maintenance});
        Change(
            [&]() -> QString {
                std::optional<DictionaryEntry> entry = Stored(name, code);
                if (!entry)
                    throw EPersonnelRefused(EngineMessage::RowGone(context_->dictionary.Path()));
                if (entry->retired == retired)
                    return {};
                const DictionaryEntry before = *entry;
                entry->retired = retired;
                Delete(name, code);
                Put(*entry);
                return DictionaryChangeDetails(
                    retired ? QStringLiteral("停用") : QStringLiteral("启用"), before, *entry);
            },
            name);
    }

    void Remove(const QString &name, const QString &code) override {
        context_->Require({group::Maintenance});
        Change(
            [&]() -> QString {
                const std::optional<DictionaryEntry> entry = Stored(name, code);
                if (!entry)
                    return {};
                if (people_.CodeInUse(name, code))
                    throw EPersonnelRefused(message::CodeInUse);
                Delete(name, code);
                return DictionaryChangeDetails(QStringLiteral("删除"), *entry, std::nullopt);
            },
            name);
    }

private:
    static QByteArray Select() {
        return "SELECT \"字典\", \"代码\", \"名称\", \"拼音缩写\", \"上级代码\", \"级别\", "
               "\"停用\", \"来源\" FROM " +
               Q(dictionary::Table);
    }
    static DictionaryEntry EntryAt(sqlite3_stmt *s) {
        return {TextAt(s, 0),
                TextAt(s, 1),
                TextAt(s, 2),
                TextAt(s, 3),
                TextAt(s, 4),
                TextAt(s, 5),
                sqlite3_column_int(s, 6) != 0,
                TextAt(s, 7)};
    }
    static void RefuseUnlessFits(const DictionaryEntry &entry) {
        if (entry.code.trimmed().isEmpty())
            throw EPersonnelRefused(QStringLiteral("代码不能为空!"));
        if (entry.name.trimmed().isEmpty())
            throw EPersonnelRefused(QStringLiteral("名称不能为空!"));
        sqlite::RefuseUnlessFits(QStringLiteral("字典"), entry.dictionary, 40);
        sqlite::RefuseUnlessFits(QStringLiteral("代码"), entry.code, 20);
        sqlite::RefuseUnlessFits(QStringLiteral("名称"), entry.name, 120);
        sqlite::RefuseUnlessFits(QStringLiteral("拼音缩写"), entry.initials, 60);
        sqlite::RefuseUnlessFits(QStringLiteral("上级代码"), entry.parentCode, 20);
        sqlite::RefuseUnlessFits(QStringLiteral("级别"), entry.grade, 20);
        sqlite::RefuseUnlessFits(QStringLiteral("来源"), entry.source, 60);
    }

    std::optional<DictionaryEntry> Stored(const QString &name, const QString &code) {
        StatementUse read(context_->dictionary,
                          Select() + " WHERE \"字典\" = ?1 AND \"代码\" = ?2");
        read.BindText(1, name);
        read.BindText(2, code);
        if (!read.Step())
            return std::nullopt;
        return EntryAt(read.Get());
    }
    void Delete(const QString &name, const QString &code) {
        StatementUse remove(context_->dictionary, "DELETE FROM " + Q(dictionary::Table) +
                                                      " WHERE \"字典\" = ?1 AND \"代码\" = ?2");
        remove.BindText(1, name);
        remove.BindText(2, code);
        remove.Step();
    }
    void Put(const DictionaryEntry &entry) {
        StatementUse insert(context_->dictionary,
                            "INSERT INTO " + Q(dictionary::Table) +
                                " (\"字典\", \"代码\", \"名称\", \"拼音缩写\", \"上级代码\", "
                                "\"级别\", \"停用\", \"来源\") VALUES (?1, ?2, ?3, ?4, ?5, ?6, "
                                "?7, ?8)");
        insert.BindText(1, entry.dictionary);
        insert.BindText(2, entry.code);
        insert.BindText(3, entry.name);
        BindValue(insert, 4, entry.initials);
        BindValue(insert, 5, entry.parentCode);
        BindValue(insert, 6, entry.grade);
        insert.BindInt(7, entry.retired ? 1 : 0);
        BindValue(insert, 8, entry.source.isEmpty() ? dictionary::OwnSource : entry.source);
        insert.Step();
    }

    // `work` inside one write transaction of 字典.db, with its record ("修改字典", 对象 the
    // dictionary) when it returns details; nothing is recorded when it returns none.
    template <typename Work> void Change(Work work, const QString &name) {
        const bool journal = context_->JournalReady();
        Write write(context_->dictionary, context_->dictionaryReadOnly);
        QString details;
        if constexpr (std::is_invocable_v<Work, Write &>)
            details = work(write);
        else
            details = work();
        if (details.isEmpty())
            return;
        if (journal)
            KeepWaitingRecord(
                context_->dictionary,
                {context_->operatorJobNo, JournalEvent::DictionaryChanged, name, details});
        write.Commit();
        if (journal)
            context_->RecordKept(context_->dictionary);
    }

    std::shared_ptr<Context> context_;
    PersonnelStore &people_;
};

// ---- the people -----------------------------------------------------------------------

class FileStore final : public PersonnelStore {
public:
    explicit FileStore(std::shared_ptr<Context> context)
        : context_(std::move(context)), dictionaries_(context_, *this) {}

    bool ReadOnly() const override { return context_->peopleReadOnly; }

    std::unique_ptr<PersonList> List(const PersonListFilter &filter) override {
        context_->RequireRead();
        return std::make_unique<FileList>(context_, filter);
    }

    std::optional<PersonRecord> Read(const QString &fileNo) override {
        context_->RequireRead();
        return Stored(fileNo, nullptr);
    }

    void Insert(PersonRecord &record) override {
        RefuseUnlessValid(record);
        context_->Require({group::Personnel});
        const bool journal = context_->JournalReady();
        Write write(context_->people, context_->peopleReadOnly);
        const QString fileNo = record.value(person::FileNo);
        if (RowidOf(fileNo))
            throw EPersonnelRefused(message::FileNoExists);
        RefuseTakenCitizenNumber(record, 0);
        PutPerson(context_->people, record, 0, 1);
        PutRows(context_->people, record);
        if (journal)
            Keep(JournalEvent::PersonAdded, fileNo, AddedPersonDetails(record));
        write.Commit();
        record.version = 1;
        if (journal)
            context_->RecordKept(context_->people);
    }

    void Update(const QString &storedFileNo, PersonRecord &record) override {
        RefuseUnlessValid(record);
        context_->Require({group::Personnel});
        const bool journal = context_->JournalReady();
        Write write(context_->people, context_->peopleReadOnly);
        qint64 rowid = 0;
        const std::optional<PersonRecord> before = Stored(storedFileNo, &rowid);
        if (!before || before->version != record.version)
            throw EPersonnelRefused(message::ChangedElsewhere);
        const QString details = ChangedPersonDetails(*before, record);
        if (details.isEmpty())
            return;
        const QString fileNo = record.value(person::FileNo);
        if (QString::compare(AsciiLower(fileNo), AsciiLower(storedFileNo)) != 0 && RowidOf(fileNo))
            throw EPersonnelRefused(message::FileNoExists);
        RefuseTakenCitizenNumber(record, rowid);
        PutPerson(context_->people, record, rowid, record.version + 1);
        DeleteRows(storedFileNo);
        PutRows(context_->people, record);
        if (journal)
            Keep(JournalEvent::PersonChanged, fileNo, details);
        write.Commit();
        ++record.version;
        if (journal)
            context_->RecordKept(context_->people);
    }

    void Remove(const QString &fileNo, qint64 version) override {
        context_->Require({group::Personnel});
        const bool journal = context_->JournalReady();
        Write write(context_->people, context_->peopleReadOnly);
        qint64 rowid = 0;
        const std::optional<PersonRecord> before = Stored(fileNo, &rowid);
        if (!before || before->version != version)
            throw EPersonnelRefused(message::ChangedElsewhere);
        StatementUse remove(context_->people,
                            "DELETE FROM " + Q(PeopleTable) + " WHERE rowid = ?1");
        remove.BindInt(1, rowid);
        remove.Step();
        DeleteRows(fileNo);
        if (journal)
            Keep(JournalEvent::PersonRemoved, before->value(person::FileNo),
                 AddedPersonDetails(*before));
        write.Commit();
        if (journal)
            context_->RecordKept(context_->people);
    }

    bool CodeInUse(const QString &name, const QString &code) override {
        auto usedIn = [&](const QString &table, const QVector<PersonColumn> &columns) {
            for (const PersonColumn &column : columns) {
                if (column.kind != PersonColumnKind::Code || column.dictionary != name)
                    continue;
                StatementUse find(context_->people, "SELECT 1 FROM " + Q(table) + " WHERE " +
                                                        Q(column.name) + " = ?1 LIMIT 1");
                find.BindText(1, code);
                if (find.Step())
                    return true;
            }
            return false;
        };
        if (usedIn(PeopleTable, PersonColumns()))
            return true;
        for (const RowsTable &table : kRowsTables)
            if (usedIn(table.name, table.columns))
                return true;
        return false;
    }

    DictionaryStore &Dictionaries() override { return dictionaries_; }

private:
    std::optional<qint64> RowidOf(const QString &fileNo) {
        StatementUse find(context_->people, "SELECT rowid FROM " + Q(PeopleTable) + " WHERE " +
                                                Col(person::FileNo) + " = ?1");
        find.BindText(1, fileNo);
        if (!find.Step())
            return std::nullopt;
        return sqlite3_column_int64(find.Get(), 0);
    }

    void RefuseTakenCitizenNumber(const PersonRecord &record, qint64 ownRowid) {
        const QString number = record.value(person::CitizenNumber);
        if (number.isEmpty())
            return;
        StatementUse find(context_->people,
                          "SELECT " + Col(person::FileNo) + " FROM " + Q(PeopleTable) + " WHERE " +
                              Col(person::CitizenNumber) + " = ?1 AND rowid <> ?2");
        find.BindText(1, number);
        find.BindInt(2, ownRowid);
        if (find.Step())
            throw EPersonnelRefused(message::CitizenNumberTaken(TextAt(find.Get(), 0)));
    }

    // The person as stored, with the rows below and the photo; `rowid` set when asked.
    std::optional<PersonRecord> Stored(const QString &fileNo, qint64 *rowid) {
        PersonRecord record;
        {
            StatementUse read(context_->people, "SELECT " + PeopleColumnList() + ", " +
                                                    Q(VersionColumn) + ", " + Q(PhotoColumn) +
                                                    ", rowid FROM " + Q(PeopleTable) + " WHERE " +
                                                    Col(person::FileNo) + " = ?1");
            read.BindText(1, fileNo);
            if (!read.Step())
                return std::nullopt;
            sqlite3_stmt *s = read.Get();
            for (int c = 0; c < person::ColumnCount; ++c)
                record.values[c] = TextAt(s, c);
            record.version = sqlite3_column_int64(s, person::ColumnCount);
            const void *photo = sqlite3_column_blob(s, person::ColumnCount + 1);
            record.photo = QByteArray(static_cast<const char *>(photo),
                                      sqlite3_column_bytes(s, person::ColumnCount + 1));
            if (rowid)
                *rowid = sqlite3_column_int64(s, person::ColumnCount + 2);
        }
        const QString stored = record.value(person::FileNo);
        for (const RowsTable &table : kRowsTables) {
            QByteArrayList names;
            for (const PersonColumn &column : table.columns)
                names << Q(column.name);
            StatementUse read(context_->people,
                              "SELECT " + names.join(", ") + " FROM " + Q(table.name) + " WHERE " +
                                  Col(person::FileNo) + " = ?1 ORDER BY " + Q(PositionColumn));
            read.BindText(1, stored);
            while (read.Step()) {
                QStringList row;
                for (int c = 0; c < table.columns.size(); ++c)
                    row << TextAt(read.Get(), c);
                (record.*table.rows).append(row);
            }
        }
        return record;
    }

    void DeleteRows(const QString &fileNo) {
        for (const RowsTable &table : kRowsTables) {
            StatementUse remove(context_->people, "DELETE FROM " + Q(table.name) + " WHERE " +
                                                      Col(person::FileNo) + " = ?1");
            remove.BindText(1, fileNo);
            remove.Step();
        }
    }

    void Keep(const QString &event, const QString &fileNo, const QString &details) {
        KeepWaitingRecord(context_->people, {context_->operatorJobNo, event, fileNo, details});
    }

    std::shared_ptr<Context> context_;
    FileDictionaries dictionaries_;
};

// Opens `path` and refuses it, naming it, unless it holds `tables`: a damaged file says so
// at once, before anything is read or written.
void OpenChecked(SqliteConnection &connection, const QString &path, const QStringList &tables,
                 bool &readOnly) {
    readOnly = ::access(QFile::encodeName(path).constData(), W_OK) != 0;
    connection.Open(path, readOnly);
    connection.Execute("PRAGMA main.journal_mode=DELETE; PRAGMA main.synchronous=FULL");
    for (const QString &table : tables) {
        StatementUse find(connection,
                          "SELECT type FROM sqlite_master WHERE name = ?1 AND type = 'table'");
        find.BindText(1, table);
        if (!find.Step())
            throw EDatabaseError(EngineMessage::WithoutTable(path, table));
    }
    readOnly = readOnly || connection.IsReadOnly();
}

} // namespace

// Inserts the person (`rowid` 0) or writes over the row `rowid`, with change counter
// `version`. Never REPLACE: it would remove whichever other person's row a unique
// index found in the way.
void PutPerson(SqliteConnection &connection, const PersonRecord &record, qint64 rowid,
               qint64 version) {
    const QVector<PersonColumn> &columns = PersonColumns();
    QByteArray sql;
    if (rowid) {
        QByteArrayList sets;
        for (int c = 0; c < person::ColumnCount; ++c)
            sets << Q(columns[c].name) + " = ?" + QByteArray::number(c + 1);
        sets << Q(VersionColumn) + " = ?" + QByteArray::number(person::ColumnCount + 1);
        sets << Q(PhotoColumn) + " = ?" + QByteArray::number(person::ColumnCount + 2);
        sql = "UPDATE " + Q(PeopleTable) + " SET " + sets.join(", ") + " WHERE rowid = ?" +
              QByteArray::number(person::ColumnCount + 3);
    } else {
        QByteArrayList marks;
        for (int c = 0; c < person::ColumnCount + 2; ++c)
            marks << "?" + QByteArray::number(c + 1);
        sql = "INSERT INTO " + Q(PeopleTable) + " (" + PeopleColumnList() + ", " +
              Q(VersionColumn) + ", " + Q(PhotoColumn) + ") VALUES (" + marks.join(", ") + ")";
    }
    StatementUse put(connection, sql);
    for (int c = 0; c < person::ColumnCount; ++c)
        BindValue(put, c + 1, record.values.value(c));
    put.BindInt(person::ColumnCount + 1, version);
    if (record.photo.isEmpty())
        sqlite3_bind_null(put.Get(), person::ColumnCount + 2);
    else
        sqlite3_bind_blob(put.Get(), person::ColumnCount + 2, record.photo.constData(),
                          int(record.photo.size()), SQLITE_TRANSIENT);
    if (rowid)
        put.BindInt(person::ColumnCount + 3, rowid);
    put.Step();
}

void PutRows(SqliteConnection &connection, const PersonRecord &record) {
    const QString fileNo = record.value(person::FileNo);
    for (const RowsTable &table : kRowsTables) {
        QByteArrayList names{Col(person::FileNo), Q(PositionColumn)};
        QByteArrayList marks{"?1", "?2"};
        for (int c = 0; c < table.columns.size(); ++c) {
            names << Q(table.columns[c].name);
            marks << "?" + QByteArray::number(c + 3);
        }
        const QByteArray sql = "INSERT INTO " + Q(table.name) + " (" + names.join(", ") +
                               ") VALUES (" + marks.join(", ") + ")";
        const QVector<QStringList> &rows = record.*table.rows;
        for (int r = 0; r < rows.size(); ++r) {
            StatementUse put(connection, sql);
            put.BindText(1, fileNo);
            put.BindInt(2, r + 1);
            for (int c = 0; c < table.columns.size(); ++c)
                BindValue(put, c + 3, rows[r].value(c));
            put.Step();
        }
    }
}

std::unique_ptr<PersonnelStore> OpenPersonnelFiles(const QString &directory,
                                                   const QString &operatorJobNo) {
    auto context = std::make_shared<Context>();
    context->directory = directory;
    context->operatorJobNo = operatorJobNo;
    context->journalPath = JournalPath(directory);
    OpenChecked(context->people, PeopleFilePath(directory),
                {PeopleTable, EducationTable, ResumeTable, FamilyTable}, context->peopleReadOnly);
    OpenChecked(context->dictionary, DictionaryFilePath(directory), {dictionary::Table},
                context->dictionaryReadOnly);
    return std::make_unique<FileStore>(std::move(context));
}

} // namespace sqlite
