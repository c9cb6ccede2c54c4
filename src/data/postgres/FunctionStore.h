#pragma once

#ifndef RENSHI_DATA_INTERNALS
#error "src/data/postgres/ is private to renshi_data: include the headers at src/data's root"
#endif

#include "ColumnTypes.h"
#include "PgConnection.h"
#include "sql/CachedRowStore.h"

#include <QByteArray>
#include <QVector>
#include <optional>

namespace postgres {

class ServerSession;

// The stored rows of one table on a server that a desk reaches only through the server's
// own functions: the role of the service file has no right on the tables themselves.
// Every call takes the operator's session (ServerSession), which the server checks first;
// writes to the personnel, identity and permission tables also need the operator's right
// of system maintenance at that moment. Rows, positions and others' writes behave as on
// TableStore: the hidden "行号" gives the table order, the write count beside the table
// tells others' writes. Values travel as text; "口令" never gives the stored value: this
// version's server gives '*' where a password is set, an earlier one's no value at all.
class FunctionStore final : public CachedRowStore {
public:
    // Opens `tableName` on the server `serviceFile` names; needs no session (the login
    // window opens its table before anyone signs in), and then shows no rows until one.
    void Open(const QString &serviceFile, const QString &tableName, bool readOnly);
    void Close() override;
    bool ReadOnly() const override { return readOnly_; }
    const QVector<ColumnInfo> &Columns() const override { return columns_; }

    std::optional<Row> First() override;
    std::optional<Row> After(qint64 rowid) override;
    std::optional<Row> Before(qint64 rowid) override;
    std::optional<Values> Read(qint64 rowid) override;
    std::optional<Row> Find(int column, const QString &text, bool ignoreCase) override;

    bool OthersChanged() override;
    std::optional<Row> FindNotingOthers(int column, const QString &text, bool ignoreCase,
                                        bool &othersChanged) override;

    // The server's functions record the changes themselves: `record` is left out.
    qint64 Insert(const Values &values, const JournalEntry *record) override;
    void Update(qint64 rowid, const Values &values, const Values &original,
                const JournalEntry *record) override;
    void Delete(qint64 rowid, const JournalEntry *record) override;
    void Record(const JournalEntry &) override {}

    void BeginWrite() override;
    void CommitWrite() override;
    void RollbackWrite() override;
    bool InWrite() const override { return inWrite_; }

    void CheckIntegrity() override;

private:
    void BuildLayout(RowLayout &layout) override;
    void ReadBlock(int first, int last, QVector<Values> &rows) override;

    // Runs `sql`, whose $1 and $2 are the session's token and this table's name, with
    // `more` as $3, $4, …
    PgResult Call(const QByteArray &sql, const QVector<QVariant> &more = {});
    // "SELECT row_number, values[1], … FROM <api>.<function>(…) r": each value a column,
    // then the function's column `more` where given.
    QByteArray RowsOf(const QByteArray &function, int parameters,
                      const QByteArray &more = {}) const;
    std::optional<Row> OneRow(const QByteArray &function, const QVector<QVariant> &more);
    Values ReadValues(const PgResult &result, int row) const;
    // One write in the write transaction's savepoint when there is one, else on its own.
    PgResult Write(const QByteArray &sql, const QVector<QVariant> &more);
    std::optional<qint64> WriteCount();
    // Takes `count`, the table's write count read now, as OthersChanged does.
    bool NoteWriteCount(std::optional<qint64> count);
    // The arguments of a lookup: the column, the value and how it is compared.
    QVector<QVariant> LookupOf(int column, const QString &text, bool ignoreCase) const;
    void ReleaseWriter();

    ServerSession *session_ = nullptr; // while open
    QString tableName_;
    QVector<ColumnInfo> columns_;
    bool readOnly_ = false;
    bool inWrite_ = false;
    std::optional<qint64> writeCount_;
    int generation_ = 0;   // of the connection when last looked
    QVariant sessionSeen_; // the session token when last looked
};

} // namespace postgres
