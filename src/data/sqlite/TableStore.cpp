#include "TableStore.h"

#include "EngineMessages.h"
#include "Exceptions.h"
#include "JournalFile.h"
#include "TableFileChecks.h"
#include "WaitingRecords.h"
#include "sql/JournalSql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <limits>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sqlite {

namespace {
QString ColumnText(sqlite3_stmt *statement, int column) {
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

// COLLATE NOCASE (ASCII letters) lets an index declared COLLATE NOCASE on the column serve it.
QByteArray NoCaseEquals(const QByteArray &column, const QByteArray &mark) {
    return column + " = " + mark + " COLLATE NOCASE";
}

// The rowid's name, one that no column shadows; empty when every one is a column's.
QByteArray UnshadowedRowid(const QVector<ColumnInfo> &columns) {
    for (const char *name : {"rowid", "_rowid_", "oid"}) {
        const bool shadowed = std::any_of(columns.begin(), columns.end(), [&](auto &c) {
            return c.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
        });
        if (!shadowed)
            return name;
    }
    return QByteArray();
}

// A cell as the select list reads it: a cell too long for what reading can need is cut
// in the query itself, so that a huge cell never reaches this process whole. The test is
// on the cell's stored size, which the engine knows without looking at its characters:
// up to four bytes a character, what passes is still bounded, and the exact cut to the
// column's width follows on this side. A cell that fits is read as it is stored (no copy,
// and a number stays a number).
QByteArray BoundedCell(const ColumnInfo &column) {
    const QByteArray name = QuotedIdentifier(column.name);
    const int characters = ReadCharacters(column);
    return "iif(length(CAST(" + name + " AS BLOB)) > " + QByteArray::number(characters * 4) +
           ", substr(" + name + ", 1, " + QByteArray::number(characters) + "), " + name + ")";
}

// The engine's limit on the length of any value, lowered while a block of rows is read as
// stored: a cell beyond it fails the read instead of being loaded.
class LengthLimit {
public:
    LengthLimit(sqlite3 *db, int bytes)
        : db_(db), previous_(sqlite3_limit(db, SQLITE_LIMIT_LENGTH, bytes)) {}
    ~LengthLimit() { sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, previous_); }
    LengthLimit(const LengthLimit &) = delete;
    LengthLimit &operator=(const LengthLimit &) = delete;

private:
    sqlite3 *db_;
    int previous_;
};

QVariant StoredValue(sqlite3_stmt *statement, int column, const ColumnInfo &info) {
    const int storage = sqlite3_column_type(statement, column);
    if (storage == SQLITE_NULL)
        return QVariant();
    if (info.type == TFieldType::ftBoolean) {
        if (storage == SQLITE_INTEGER)
            return sqlite3_column_int64(statement, column) != 0;
        if (storage == SQLITE_FLOAT)
            return sqlite3_column_double(statement, column) != 0.0;
        return FlagFromText(CutToCharacters(ColumnText(statement, column), kFlagReadCharacters));
    }
    // A cell read as stored is cut here as the query would have cut it.
    const auto *utf8 = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    const QString text =
        info.size > 0
            ? CutUtf8ToWidth(utf8, sqlite3_column_bytes(statement, column), info.size)
            : CutToCharacters(QString::fromUtf8(utf8, sqlite3_column_bytes(statement, column)),
                              kUnlimitedReadCharacters);
    return text.isEmpty() ? QVariant() : QVariant(text);
}
} // namespace

void TableStore::RefuseUnlessPlainTable(const QString &path) {
    // The engine's own list of tables tells a virtual one, however its statement is spelt.
    StatementUse kind(connection_, "SELECT type FROM pragma_table_list "
                                   "WHERE schema = 'main' AND name = ?1");
    kind.BindText(1, tableName_);
    if (!kind.Step() || ColumnText(kind.Get(), 0) != QLatin1String("table"))
        throw EDatabaseError(EngineMessage::NotPlainTable(path, tableName_));
}

SqlRowStore::SqlTable TableStore::OpenTable(const QString &path, const QString &tableName,
                                            bool readOnly) {
    connection_.Open(path, readOnly);
    // The first statement: it also tells a file that is no table file at all.
    {
        StatementUse find(connection_, "SELECT name FROM sqlite_master WHERE type = 'table' "
                                       "AND name = ?1 COLLATE NOCASE");
        find.BindText(1, tableName);
        if (!find.Step())
            throw EDatabaseError(EngineMessage::WithoutTable(path, tableName));
        tableName_ = ColumnText(find.Get(), 0);
    }
    RefuseUnlessPlainTable(path);
    journalPath_ = JournalPath(QFileInfo(path).path());
    isJournal_ = QFileInfo(path).fileName() == JournalTable().FileName();
    SqlTable table;
    table.name = QuotedIdentifier(tableName_);
    {
        StatementUse info(connection_, "PRAGMA table_info(" + table.name + ")");
        while (info.Step())
            table.columns.append(
                ColumnFromDeclaredType(ColumnText(info.Get(), 1), ColumnText(info.Get(), 2)));
    }
    try {
        StatementUse journal(connection_, "PRAGMA journal_mode=DELETE");
        journal.Step();
    } catch (const EDatabaseError &) {
        // A file we may not write keeps its journal mode; reading works either way.
    }
    connection_.Execute("PRAGMA synchronous=FULL");
    table.readOnly = readOnly || connection_.IsReadOnly();

    const QByteArray rowid = UnshadowedRowid(table.columns);
    if (rowid.isEmpty())
        throw EDatabaseError(EngineMessage::WithoutRowNumbers(path, tableName_));
    table.dialect = {.rowNumber = rowid,
                     .mark = '?',
                     .beginWrite = "BEGIN IMMEDIATE",
                     .asText = "",
                     // The new row's number is the connection's last inserted rowid.
                     .returningRowNumber = "",
                     .caseFoldedEquals = NoCaseEquals};
    QByteArrayList cells;
    QByteArrayList stored;
    storedCellLimit_ = 4 * kFlagReadCharacters;
    for (const ColumnInfo &column : std::as_const(table.columns)) {
        cells.append(BoundedCell(column));
        stored.append(QuotedIdentifier(column.name));
        storedCellLimit_ = std::max(storedCellLimit_, 4 * ReadCharacters(column));
    }
    table.selectRows = "SELECT " + rowid + ", " + cells.join(", ") + " FROM " + table.name;
    selectStored_ = "SELECT " + rowid + ", " + stored.join(", ") + " FROM " + table.name;
    try {
        connection_.Cached("SELECT " + rowid + " FROM " + table.name + " LIMIT 0");
    } catch (const EDatabaseError &) {
        throw EDatabaseError(EngineMessage::WithoutRowNumbers(path, tableName_));
    }
    return table;
}

void TableStore::CloseConnection() {
    if (!InWrite())
        MoveWaiting();
    DetachJournal();
    connection_.Close();
    tableName_.clear();
    selectStored_.clear();
    journal_ = Journal::None;
    journalError_.clear();
}

TableStore::~TableStore() {
    if (connection_.IsOpen() && !InWrite())
        MoveWaiting();
}

void TableStore::ReadyJournal(bool may) {
    if (isJournal_ || !may || !connection_.IsOpen())
        return;
    try {
        if (!JournalExists(journalPath_)) {
            journal_ = Journal::None;
            return;
        }
        // Checked whole once for each file at the path; a file that could not be written is
        // checked anew, since it may be sound again.
        if (journal_ == Journal::Ready && JournalStillAtPath() && JournalWritable())
            return;
        journal_ = Journal::None;
        AttachJournal();
        DetachJournal();
        if (!JournalWritable())
            throw EDatabaseError(EngineMessage::ForResult(SQLITE_READONLY, journalPath_), errno);
        journal_ = Journal::Ready;
    } catch (const EDatabaseError &error) {
        DetachJournal();
        journal_ = Journal::Unusable;
        journalError_ = JournalWriteFailed(error.Message());
        journalSystemError_ = error.SystemError();
    }
}

bool TableStore::JournalWritable() const {
    return ::access(QFile::encodeName(journalPath_).constData(), W_OK) == 0;
}

void TableStore::AttachJournal() {
    AttachJournalFile(connection_, journalPath_);
    attached_ = true;
    struct stat status {};
    if (::stat(QFile::encodeName(journalPath_).constData(), &status) == 0) {
        journalDevice_ = status.st_dev;
        journalInode_ = status.st_ino;
    }
}

void TableStore::DetachJournal() {
    if (attached_)
        sqlite3_exec(connection_.Handle(), "DETACH DATABASE journal", nullptr, nullptr, nullptr);
    attached_ = false;
}

bool TableStore::JournalStillAtPath() const {
    struct stat status {};
    return ::stat(QFile::encodeName(journalPath_).constData(), &status) == 0 &&
           status.st_dev == journalDevice_ && status.st_ino == journalInode_;
}

void TableStore::RunRecord(const JournalEntry &entry) {
    try {
        if (isJournal_) {
            InsertJournalRow(connection_, TableName(), entry);
            return;
        }
        switch (journal_) {
        case Journal::None:
            return;
        case Journal::Unusable:
            throw EJournalError(journalError_, journalSystemError_);
        case Journal::Ready:
            break;
        }
        if (!JournalStillAtPath())
            throw EJournalError(JournalWriteFailed(EngineMessage::Replaced(journalPath_)));
    } catch (const EJournalError &) {
        throw;
    } catch (const EDatabaseError &error) {
        throw EJournalError(JournalWriteFailed(error.Message()), error.SystemError());
    }
    // The table file's own failure (a full disk) is the write's, as without a record.
    KeepWaitingRecord(connection_, entry);
    recordKept_ = true;
}

void TableStore::WriteCommitted() {
    if (!recordKept_)
        return;
    recordKept_ = false;
    recordsWaiting_ = true;
    // With an event loop running (the program's windows) the records move at its next
    // turn, so that the one who saved does not wait for it; without one (a tool) before
    // the write returns.
    if (QThread::currentThread()->loopLevel() == 0) {
        MoveWaiting();
        return;
    }
    if (moveScheduled_)
        return;
    if (!moveContext_)
        moveContext_ = std::make_unique<QObject>();
    moveScheduled_ = true;
    QTimer::singleShot(0, moveContext_.get(), [this] {
        moveScheduled_ = false;
        MoveWaiting();
    });
}

void TableStore::MoveWaiting() {
    if (!recordsWaiting_ || !connection_.IsOpen() || InWrite())
        return;
    try {
        if (JournalExists(journalPath_)) {
            AttachJournal();
            MoveWaitingRecords(connection_);
            recordsWaiting_ = false;
        }
    } catch (const EDatabaseError &) {
        // They wait in the table file, safe, for the next move: this table's next record,
        // its close, or whoever next reads the journal, which says what is wrong.
    }
    DetachJournal();
}

void TableStore::ExecuteQuietly(const char *sql) {
    if (connection_.IsOpen())
        sqlite3_exec(connection_.Handle(), sql, nullptr, nullptr, nullptr);
}

qint64 TableStore::Scalar(const QByteArray &sql) {
    StatementUse use(connection_, sql);
    if (!use.Step())
        return 0;
    return sqlite3_column_int64(use.Get(), 0);
}

qint64 TableStore::DataVersion() {
    return Scalar("PRAGMA data_version");
}

bool TableStore::OthersChanged() {
    const qint64 version = DataVersion();
    if (version == dataVersion_)
        return false;
    dataVersion_ = version;
    Forget();
    return true;
}

TableStore::Values TableStore::ReadValues(sqlite3_stmt *statement, int firstColumn) const {
    Values values;
    values.reserve(Columns().size());
    for (int i = 0; i < Columns().size(); ++i)
        values.append(StoredValue(statement, firstColumn + i, Columns()[i]));
    return values;
}

std::optional<TableStore::Row> TableStore::FirstRow(const BoundStatement &statement) {
    StatementUse use(connection_, statement.sql);
    Bind(use.Get(), statement.parameters);
    if (!use.Step())
        return std::nullopt;
    return Row{sqlite3_column_int64(use.Get(), 0), ReadValues(use.Get(), 1)};
}

void TableStore::BuildLayout(RowLayout &layout) {
    // count(*) is a scan of the smallest index; min and max, asked apart, are O(log n).
    const qint64 count = Scalar("SELECT count(*) FROM " + TableName());
    if (count == 0) {
        // The table itself, not the index count(*) read.
        StatementUse any(connection_, SelectRowNumbers() + " LIMIT 1");
        CheckAgrees(!any.Step());
        layout.SetDense(1, 0);
        return;
    }
    if (count > std::numeric_limits<int>::max())
        throw EDatabaseError(EngineMessage::TooManyRows(connection_.Path()));
    const qint64 first = Scalar("SELECT min(" + RowNumber() + ") FROM " + TableName());
    const qint64 last = Scalar("SELECT max(" + RowNumber() + ") FROM " + TableName());
    // Rowids may span the whole 64-bit range: their distance is taken unsigned.
    if (last >= first && static_cast<quint64>(last) - static_cast<quint64>(first) ==
                             static_cast<quint64>(count - 1)) {
        layout.SetDense(first, count);
        return;
    }
    std::vector<qint64> rowids;
    rowids.reserve(static_cast<size_t>(count));
    {
        StatementUse use(connection_, SelectRowNumbers());
        while (use.Step())
            rowids.push_back(sqlite3_column_int64(use.Get(), 0));
    }
    // count(*) counts an index, the list walks the table itself.
    CheckAgrees(rowids.size() == static_cast<size_t>(count));
    layout.SetRowids(std::move(rowids));
}

void TableStore::ReadBlock(int first, int last, QVector<Values> &rows) {
    // The grid reads blocks as stored, the engine refusing any cell longer than reading
    // can need; the rare block that holds one is read again cut in the query.
    bool tooBig = false;
    {
        const LengthLimit limit(connection_.Handle(), storedCellLimit_);
        ReadRows(selectStored_, first, last, rows, tooBig);
    }
    if (tooBig) {
        rows.fill(Values(Columns().size()));
        ReadRows(SelectRows(), first, last, rows, tooBig);
    }
}

void TableStore::ReadRows(const QByteArray &select, int first, int last, QVector<Values> &rows,
                          bool &tooBig) {
    const BoundStatement block = BlockOf(select, first, last);
    StatementUse use(connection_, block.sql);
    Bind(use.Get(), block.parameters);
    int next = first;
    int found = 0;
    int skipped = 0;
    while (next <= last && use.StepUnlessTooBig(tooBig)) {
        const int at = PlaceRead(sqlite3_column_int64(use.Get(), 0), next, last);
        if (at >= 0) {
            rows[at - first] = ReadValues(use.Get(), 1);
            ++found;
        } else {
            ++skipped;
        }
    }
    if (!tooBig)
        CheckAgrees(found == last - first + 1 && skipped == 0);
}

void TableStore::CheckAgrees(bool agrees) {
    if (agrees || DataVersion() != dataVersion_)
        return;
    Forget();
    throw EDatabaseError(EngineMessage::ForResult(SQLITE_CORRUPT, connection_.Path()));
}

void TableStore::CheckIntegrity() {
    // The table's own file: an attached journal is not this table's.
    StatementUse check(connection_, "PRAGMA main.integrity_check(1)");
    if (!check.Step() || ColumnText(check.Get(), 0) != QLatin1String("ok"))
        throw EDatabaseError(EngineMessage::ForResult(SQLITE_CORRUPT, connection_.Path()));
}

void TableStore::CheckStillAtPath() {
    // A write to a file that another one has replaced at its path would be stored where
    // no program looks: refused, so that the pending edit stays.
    if (!connection_.StillAtPath())
        throw EDatabaseError(EngineMessage::Replaced(connection_.Path()));
}

void TableStore::Bind(sqlite3_stmt *statement, const QVector<QVariant> &parameters) {
    for (int parameter = 1; parameter <= parameters.size(); ++parameter) {
        const QVariant &value = parameters[parameter - 1];
        int rc = SQLITE_OK;
        if (value.isNull())
            rc = sqlite3_bind_null(statement, parameter);
        else if (value.typeId() == QMetaType::Bool)
            rc = sqlite3_bind_int64(statement, parameter, value.toBool() ? 1 : 0);
        else if (value.typeId() == QMetaType::LongLong)
            rc = sqlite3_bind_int64(statement, parameter, value.toLongLong());
        else {
            const QByteArray utf8 = value.toString().toUtf8();
            rc = sqlite3_bind_text64(statement, parameter, utf8.constData(),
                                     static_cast<sqlite3_uint64>(utf8.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        }
        if (rc != SQLITE_OK)
            connection_.Fail(rc);
    }
}

qint64 TableStore::RunWrite(const BoundStatement &statement, bool mustChangeARow) {
    CheckStillAtPath();
    OneOffStatement write(connection_, statement.sql);
    Bind(write.Get(), statement.parameters);
    const int rc = sqlite3_step(write.Get());
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        connection_.Fail(rc);
    if (mustChangeARow && sqlite3_changes(connection_.Handle()) == 0)
        throw EDatabaseError(EngineMessage::RowGone(connection_.Path()));
    return sqlite3_last_insert_rowid(connection_.Handle());
}

} // namespace sqlite
