#include "FunctionStore.h"

#include "ApiFunctions.h"
#include "Exceptions.h"
#include "ServerMessages.h"
#include "ServerSession.h"
#include "TableStore.h"

#include <limits>

namespace postgres {

namespace {
// "$first, …" for `count` parameters.
QByteArray Marks(int first, int count) {
    QByteArrayList marks;
    for (int i = 0; i < count; ++i)
        marks.append('$' + QByteArray::number(first + i));
    return marks.join(", ");
}

// A text[] argument made of the parameters first.., so that every value stays a bound
// parameter.
QByteArray TextArray(int first, int count) {
    return "ARRAY[" + Marks(first, count) + "]::text[]";
}
} // namespace

void FunctionStore::Open(const QString &serviceFile, const QString &tableName, bool readOnly) {
    Close();
    try {
        session_ = &ServerSession::For(serviceFile);
        tableName_ = tableName;
        PgConnection &connection = session_->Connection();
        connection.SetSubject(tableName_);
        const PgResult columns = connection.Exec("SELECT name, declared_type, is_integer FROM " +
                                                     CallOf(api::TableColumns, session_->Api()),
                                                 {tableName_});
        if (columns.Rows() == 0)
            throw EDatabaseError(ServerMessage::WithoutTable(connection.Server(), tableName_));
        bool hasRowNumber = false;
        for (int i = 0; i < columns.Rows(); ++i) {
            const QString name = columns.Text(i, 0);
            if (name != kRowNumberColumn) {
                columns_.append(ColumnFromDeclaredType(name, columns.Text(i, 1)));
                continue;
            }
            // Rows are addressed by this number: text in it would address none.
            if (columns.Text(i, 2) != QLatin1String("t"))
                throw EDatabaseError(
                    ServerMessage::RowNumbersNotIntegers(connection.Server(), tableName_));
            hasRowNumber = true;
        }
        if (!hasRowNumber)
            throw EDatabaseError(ServerMessage::WithoutRowNumbers(connection.Server(), tableName_));
        readOnly_ = readOnly;
        generation_ = connection.Generation();
        // Others' writes are told apart from here on; before anyone signs in there is no
        // count to read, and the first look after the sign-in reads the rows anew.
        if (session_->SignedIn())
            OthersChanged();
    } catch (...) {
        Close();
        throw;
    }
}

void FunctionStore::Close() {
    if (inWrite_)
        session_->Connection().ExecQuietly("ROLLBACK");
    inWrite_ = false;
    ReleaseWriter();
    session_ = nullptr;
    tableName_.clear();
    columns_.clear();
    readOnly_ = false;
    writeCount_.reset();
    Forget();
}

void FunctionStore::ReleaseWriter() {
    if (session_ != nullptr && session_->writer == this)
        session_->writer = nullptr;
}

PgResult FunctionStore::Call(const QByteArray &sql, const QVector<QVariant> &more) {
    PgConnection &connection = session_->Connection();
    // The connection is shared: its messages name the table of this call.
    connection.SetSubject(tableName_);
    return connection.Exec(sql, QVector<QVariant>{session_->Token(), tableName_} + more);
}

QByteArray FunctionStore::RowsOf(const QByteArray &function, int parameters,
                                 const QByteArray &more) const {
    QByteArray sql = "SELECT r.row_number";
    for (int i = 1; i <= columns_.size(); ++i)
        sql += ", r.\"values\"[" + QByteArray::number(i) + ']';
    if (!more.isEmpty())
        sql += ", r." + more;
    return sql + " FROM " + session_->Api() + '.' + function + '(' + Marks(1, parameters) + ") r";
}

FunctionStore::Values FunctionStore::ReadValues(const PgResult &result, int row) const {
    Values values;
    values.reserve(columns_.size());
    for (int i = 0; i < columns_.size(); ++i) {
        const int column = i + 1;
        if (result.IsNull(row, column)) {
            values.append(QVariant());
            continue;
        }
        const QString text = result.Text(row, column);
        if (columns_[i].type == TFieldType::ftBoolean)
            values.append(FlagFromText(text)); // 'true' / 'false'
        else
            values.append(text.isEmpty() ? QVariant() : QVariant(text));
    }
    return values;
}

std::optional<FunctionStore::Row> FunctionStore::OneRow(const QByteArray &function,
                                                        const QVector<QVariant> &more) {
    const PgResult result = Call(RowsOf(function, 2 + int(more.size())), more);
    if (result.Rows() == 0)
        return std::nullopt;
    return Row{result.Integer(0, 0), ReadValues(result, 0)};
}

std::optional<FunctionStore::Row> FunctionStore::First() {
    // Before anyone signs in the table shows its columns and no rows.
    if (!session_->SignedIn())
        return std::nullopt;
    return OneRow("read_row", {QVariant(), 1});
}

std::optional<FunctionStore::Row> FunctionStore::After(qint64 rowid) {
    return OneRow("read_row", {rowid, 1});
}

std::optional<FunctionStore::Row> FunctionStore::Before(qint64 rowid) {
    return OneRow("read_row", {rowid, -1});
}

std::optional<FunctionStore::Values> FunctionStore::Read(qint64 rowid) {
    const auto row = OneRow("read_row", {rowid, 0});
    if (!row)
        return std::nullopt;
    return row->values;
}

QVector<QVariant> FunctionStore::LookupOf(int column, const QString &text, bool ignoreCase) const {
    const ColumnInfo &info = columns_[column];
    QVariant value;
    QString how;
    if (info.type == TFieldType::ftBoolean) {
        const std::optional<QVariant> flag = FlagFromTypedText(text);
        if (!flag)
            return {};
        how = flag->isNull() ? QStringLiteral("null") : QStringLiteral("flag");
        if (!flag->isNull())
            value = flag->toBool() ? QStringLiteral("true") : QStringLiteral("false");
    } else if (text.isEmpty()) {
        // No value and the empty text both read as the empty text.
        how = QStringLiteral("empty");
    } else if (ignoreCase) {
        how = QStringLiteral("folded");
        value = AsciiLower(text);
    } else {
        how = QStringLiteral("exact");
        value = text;
    }
    return {info.name, value, how};
}

std::optional<FunctionStore::Row> FunctionStore::Find(int column, const QString &text,
                                                      bool ignoreCase) {
    const QVector<QVariant> lookup = LookupOf(column, text, ignoreCase);
    // Text that is no flag finds no row of a flag column.
    if (lookup.isEmpty())
        return std::nullopt;
    return OneRow("find_row", lookup);
}

std::optional<FunctionStore::Row> FunctionStore::FindNotingOthers(int column, const QString &text,
                                                                  bool ignoreCase,
                                                                  bool &othersChanged) {
    const QVector<QVariant> lookup = LookupOf(column, text, ignoreCase);
    if (lookup.isEmpty() || !session_->SignedIn() || !session_->LocatesInOneCall())
        return RowStore::FindNotingOthers(column, text, ignoreCase, othersChanged);
    // One call: the row and the write count, read in one snapshot.
    const PgResult result = Call(RowsOf("locate_row", 5, "write_count"), lookup);
    const int countColumn = int(columns_.size()) + 1;
    othersChanged =
        NoteWriteCount(result.IsNull(0, countColumn) ? 0 : result.Integer(0, countColumn));
    if (result.IsNull(0, 0))
        return std::nullopt;
    return Row{result.Integer(0, 0), ReadValues(result, 0)};
}

std::optional<qint64> FunctionStore::WriteCount() {
    const PgResult result = Call("SELECT " + CallOf(api::WriteCount, session_->Api()));
    // A table whose writes were never counted reads as none, as TableStore reads it.
    return result.IsNull(0, 0) ? 0 : result.Integer(0, 0);
}

bool FunctionStore::OthersChanged() {
    return NoteWriteCount(WriteCount());
}

bool FunctionStore::NoteWriteCount(std::optional<qint64> count) {
    // A new connection may have missed writes made while there was none.
    const int generation = session_->Connection().Generation();
    const bool reconnected = generation != generation_;
    generation_ = generation;
    // Rows hidden before a sign-in show after it, and another operator's session may see
    // other rows.
    const QVariant token = session_->Token();
    const bool anotherSession = token != sessionSeen_;
    sessionSeen_ = token;
    if (count && writeCount_ && *count == *writeCount_ && !reconnected && !anotherSession)
        return false;
    writeCount_ = count;
    Forget();
    return true;
}

void FunctionStore::BuildLayout(RowLayout &layout) {
    const PgResult bounds = Call("SELECT row_count, first_row, last_row FROM " +
                                 CallOf(api::TableBounds, session_->Api()));
    const bool rows = bounds.Rows() > 0 && !bounds.IsNull(0, 1);
    layout.SetFromBounds(rows && !bounds.IsNull(0, 0) ? bounds.Integer(0, 0) : -1,
                         rows ? bounds.Integer(0, 1) : -1, rows ? bounds.Integer(0, 2) : 0, [&] {
                             return Call("SELECT r FROM " +
                                         CallOf(api::RowNumbers, session_->Api()) + " r")
                                 .Integers(0);
                         });
}

void FunctionStore::ReadBlock(int first, int last, QVector<Values> &rows) {
    const PgResult result =
        Call(RowsOf("read_rows", 4), {Layout().RowidAt(first), Layout().RowidAt(last)});
    int next = first;
    for (int r = 0; r < result.Rows() && next <= last; ++r) {
        const int at = PlaceRead(result.Integer(r, 0), next, last);
        if (at >= 0)
            rows[at - first] = ReadValues(result, r);
    }
}

PgResult FunctionStore::Write(const QByteArray &sql, const QVector<QVariant> &more) {
    const std::optional<qint64> countBefore = writeCount_;
    std::optional<PgResult> result;
    if (!inWrite_) {
        // One function call is a transaction of its own.
        result = Call(sql, more);
    } else {
        // Inside a longer write transaction a savepoint undoes just this write on failure.
        PgConnection &connection = session_->Connection();
        connection.Exec("SAVEPOINT one_write");
        try {
            result = Call(sql, more);
            connection.Exec("RELEASE one_write");
        } catch (...) {
            try {
                connection.Exec("ROLLBACK TO one_write");
                connection.Exec("RELEASE one_write");
            } catch (const EDatabaseError &) {
                // The transaction is lost as a whole; CommitWrite then reports it.
            }
            throw;
        }
    }
    // When the count stands one past where this store last saw it, nobody else wrote
    // meanwhile and the write is our own. The write is stored already: a count that
    // cannot be read now only makes the next look read the rows anew.
    try {
        const std::optional<qint64> after = WriteCount();
        if (after && countBefore && *after - 1 == *countBefore)
            writeCount_ = after;
    } catch (const EDatabaseError &) {
    }
    return *result;
}

qint64 FunctionStore::Insert(const Values &values, const JournalEntry *) {
    QVector<QVariant> names;
    QVector<QVariant> texts;
    for (int i = 0; i < columns_.size() && i < values.size(); ++i) {
        // Columns without a value are left out, so that the table's own defaults apply.
        if (values[i].isNull())
            continue;
        names.append(columns_[i].name);
        texts.append(values[i]);
    }
    const int n = int(names.size());
    const PgResult result = Write("SELECT " + session_->Api() + ".insert_row($1, $2, " +
                                      TextArray(3, n) + ", " + TextArray(3 + n, n) + ")",
                                  names + texts);
    const qint64 rowid = result.Integer(0, 0);
    RowAdded(rowid);
    return rowid;
}

void FunctionStore::Update(qint64 rowid, const Values &values, const Values &original,
                           const JournalEntry *) {
    QVector<QVariant> names;
    QVector<QVariant> texts;
    for (int i = 0; i < columns_.size() && i < values.size(); ++i) {
        if (i < original.size() && SameValue(values[i], original[i]))
            continue;
        names.append(columns_[i].name);
        texts.append(values[i]);
    }
    if (names.isEmpty())
        return;
    const int n = int(names.size());
    const PgResult result = Write("SELECT " + session_->Api() + ".update_row($1, $2, $3, " +
                                      TextArray(4, n) + ", " + TextArray(4 + n, n) + ")",
                                  QVector<QVariant>{rowid} + names + texts);
    if (result.Integer(0, 0) == 0)
        throw EDatabaseError(ServerMessage::RowGone(session_->Connection().Server(), tableName_));
    RowChanged();
}

void FunctionStore::Delete(qint64 rowid, const JournalEntry *) {
    Write("SELECT " + CallOf(api::DeleteRow, session_->Api()), {rowid});
    RowRemoved(rowid);
}

void FunctionStore::BeginWrite() {
    PgConnection &connection = session_->Connection();
    if (session_->writer != nullptr)
        throw EDatabaseError(ServerMessage::WriteUnderway(connection.Server(), tableName_));
    connection.Exec("BEGIN");
    inWrite_ = true;
    session_->writer = this;
    try {
        // Checked as a write, then held against other writers until COMMIT or ROLLBACK.
        Call("SELECT " + CallOf(api::LockForWrite, session_->Api()));
    } catch (...) {
        RollbackWrite();
        throw;
    }
}

void FunctionStore::CommitWrite() {
    try {
        session_->Connection().Exec("COMMIT");
    } catch (...) {
        RollbackWrite();
        throw;
    }
    inWrite_ = false;
    ReleaseWriter();
}

void FunctionStore::RollbackWrite() {
    session_->Connection().ExecQuietly("ROLLBACK");
    inWrite_ = false;
    ReleaseWriter();
    // The positions and rows followed this store's writes, which are gone now.
    Forget();
}

void FunctionStore::CheckIntegrity() {
    // The server keeps its own pages sound; reading every row shows what it cannot. Only
    // the count comes back.
    Call("SELECT count(*) FROM " + CallOf(api::ReadRows, session_->Api()),
         {QVariant(std::numeric_limits<qint64>::min()),
          QVariant(std::numeric_limits<qint64>::max())});
}

} // namespace postgres
