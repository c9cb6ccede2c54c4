#include "ServerSnapshot.h"

#include "Backup.h"
#include "Journal.h"
#include "NewTableFiles.h"
#include "PgConnection.h"
#include "Schema.h"
#include "ServerSchema.h"
#include "SqlText.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace postgres {

namespace {
constexpr int kRowsPerFetch = 10000;
// Blocks fetched ahead of the rows being written: the server answers while the file is
// written, and no more than this many blocks wait in memory.
constexpr size_t kBlocksAhead = 2;
// The page cache of each new file: a backup keeps well under 100 MB in all.
constexpr int kCacheKib = 8192;

enum class Kind { Text, Flag, Integer };

Kind KindOf(const ColumnDef &column) {
    if (column.type.compare(QLatin1String("BOOLEAN"), Qt::CaseInsensitive) == 0)
        return Kind::Flag;
    if (column.type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
        return Kind::Integer;
    return Kind::Text;
}

// The blocks of an open cursor, fetched on a thread of its own, which alone uses the
// connection until Finish.
class Fetcher {
public:
    explicit Fetcher(PgConnection &connection) : connection_(connection) {
        thread_ = std::thread([this] { Run(); });
    }
    ~Fetcher() { Finish(); }
    Fetcher(const Fetcher &) = delete;
    Fetcher &operator=(const Fetcher &) = delete;

    // The next block; nothing after the last. Throws what fetching threw.
    std::optional<PgResult> Next() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !blocks_.empty() || done_; });
        if (!blocks_.empty()) {
            PgResult block = blocks_.front();
            blocks_.pop_front();
            changed_.notify_all();
            return block;
        }
        if (failure_)
            std::rethrow_exception(failure_);
        return std::nullopt;
    }
    // Stops fetching and waits for the thread; the connection is the caller's again.
    void Finish() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

private:
    void Run() {
        try {
            for (;;) {
                {
                    std::unique_lock lock(mutex_);
                    changed_.wait(lock, [this] { return blocks_.size() < kBlocksAhead || stop_; });
                    if (stop_)
                        break;
                }
                const PgResult block = connection_.Exec(
                    "FETCH FORWARD " + QByteArray::number(kRowsPerFetch) + " FROM \"备份\"");
                std::lock_guard lock(mutex_);
                if (block.Rows() > 0)
                    blocks_.push_back(block);
                changed_.notify_all();
                if (block.Rows() < kRowsPerFetch)
                    break;
            }
        } catch (...) {
            std::lock_guard lock(mutex_);
            failure_ = std::current_exception();
        }
        std::lock_guard lock(mutex_);
        done_ = true;
        changed_.notify_all();
    }

    PgConnection &connection_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<PgResult> blocks_;
    std::exception_ptr failure_;
    bool stop_ = false;
    bool done_ = false;
};
} // namespace

ServerCopy CopyServerTables(const QString &serviceFile, const QString &directory,
                            const std::function<bool(qint64, qint64)> &progress) {
    PgConnection connection;
    connection.Open(serviceFile);
    ServerCopy copy{connection.Server(), CurrentSchema(connection), {}, {}};
    QVector<TableDef> defs = AllTables();
    connection.Exec("BEGIN");
    try {
        connection.Exec("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY");
        // The first statement of the transaction takes the snapshot every later one reads.
        copy.moment = QDateTime::fromMSecsSinceEpoch(
            connection.Exec("SELECT (extract(epoch FROM statement_timestamp()) * 1000)::bigint")
                .Integer(0, 0),
            Qt::UTC);
        if (TableIn(connection, copy.schema, JournalTable().stem))
            defs << JournalTable();
        qint64 total = 0;
        for (const TableDef &def : std::as_const(defs)) {
            connection.SetSubject(def.stem);
            total += connection.Exec("SELECT count(*) FROM " + Qualified(copy.schema, def.stem))
                         .Integer(0, 0);
        }
        NewTableFiles files(directory, kCacheKib);
        qint64 done = 0;
        for (const TableDef &def : std::as_const(defs)) {
            connection.SetSubject(def.stem);
            const QStringList missing = MissingColumns(connection, copy.schema, def, def.columns);
            QByteArrayList select;
            QVector<Kind> kinds;
            for (const ColumnDef &column : def.columns) {
                select << (missing.contains(column.name) ? QByteArray("NULL")
                                                         : QuotedIdentifier(column.name));
                kinds << KindOf(column);
            }
            files.StartTable(def);
            connection.Exec("DECLARE \"备份\" NO SCROLL CURSOR FOR SELECT " + select.join(", ") +
                            " FROM " + Qualified(copy.schema, def.stem) + " ORDER BY " +
                            QuotedIdentifier(QStringLiteral("行号")));
            RowStore::Values values(kinds.size());
            {
                Fetcher fetcher(connection);
                while (const std::optional<PgResult> rows = fetcher.Next()) {
                    for (int r = 0; r < rows->Rows(); ++r) {
                        for (int c = 0; c < kinds.size(); ++c) {
                            if (rows->IsNull(r, c))
                                values[c] = QVariant();
                            else if (kinds[c] == Kind::Flag)
                                values[c] = rows->Text(r, c) == QLatin1String("t");
                            else if (kinds[c] == Kind::Integer)
                                values[c] = rows->Integer(r, c);
                            else
                                values[c] = rows->Text(r, c);
                        }
                        files.Insert(values);
                    }
                    done += rows->Rows();
                    if (progress && !progress(done, total))
                        throw EBackupCancelled();
                }
            }
            connection.Exec("CLOSE \"备份\"");
            files.FinishTable();
            copy.tables << def.stem;
        }
        connection.Exec("COMMIT");
        files.Commit();
    } catch (...) {
        connection.ExecQuietly("ROLLBACK");
        throw;
    }
    return copy;
}

} // namespace postgres
