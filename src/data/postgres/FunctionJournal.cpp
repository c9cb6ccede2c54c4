#include "FunctionJournal.h"

#include "ApiFunctions.h"
#include "Exceptions.h"
#include "PgConnection.h"
#include "ServerSession.h"

#include <algorithm>
#include <limits>

namespace postgres {

namespace {
// A bound of the filter as the functions take it (timestamptz); none when not given.
QVariant TimeParameter(const QDateTime &time) {
    return time.isValid() ? QVariant(time.toUTC().toString(Qt::ISODateWithMs)) : QVariant();
}

class FunctionJournalReader final : public JournalReader {
public:
    FunctionJournalReader(ServerSession &session, JournalFilter filter)
        : session_(session), filter_(std::move(filter)) {}

    int Count() override {
        Settle();
        return count_;
    }

    QVector<JournalRow> Rows(int position, int count, bool oldestFirst) override {
        Settle();
        if (position < 0 || count <= 0 || position >= count_)
            return {};
        count = std::min(count, count_ - position);
        const int fromNewest = oldestFirst ? count_ - position - count : position;
        const int fromOldest = count_ - fromNewest - count;
        QVariant first = firstRow_, last = lastRow_;
        int skip = 0;
        bool upward = false;
        if (static_cast<quint64>(count_ - 1) == Span()) {
            // Every row number between the ends is let through (the whole journal, as a
            // rule): the block's are known.
            last = lastRow_.toLongLong() - fromNewest;
            first = last.toLongLong() - (count - 1);
        } else {
            // The server skips as many entries as the block's start counts from its end,
            // so it reads from the nearer one.
            upward = fromOldest < fromNewest;
            skip = upward ? fromOldest : fromNewest;
        }
        const PgResult result =
            Connection().Exec("SELECT logged_at, workstation, os_user, operator_job, event_name, "
                              "target, details FROM " +
                                  CallOf(api::JournalRows, session_.Api()),
                              Filter() + QVector<QVariant>{first, last, skip, count, upward});
        QVector<JournalRow> rows;
        rows.reserve(result.Rows());
        for (int r = 0; r < result.Rows(); ++r)
            rows.append({result.Text(r, 0), result.Text(r, 1), result.Text(r, 2), result.Text(r, 3),
                         result.Text(r, 4), result.Text(r, 5), result.Text(r, 6)});
        if (upward != oldestFirst)
            std::reverse(rows.begin(), rows.end());
        return rows;
    }

private:
    // The distance between the oldest and the newest row number let through.
    quint64 Span() const {
        return static_cast<quint64>(lastRow_.toLongLong()) -
               static_cast<quint64>(firstRow_.toLongLong());
    }
    // The session's connection, its messages naming the journal.
    PgConnection &Connection() {
        PgConnection &connection = session_.Connection();
        connection.SetSubject(JournalTable().stem);
        return connection;
    }
    QVector<QVariant> Filter() const {
        return {session_.Token(), filter_.operatorNo, filter_.event, TimeParameter(filter_.since),
                TimeParameter(filter_.until)};
    }
    // The count and the row numbers of the oldest and the newest row let through, once:
    // the rows stay those of this moment.
    void Settle() {
        if (settled_)
            return;
        const PgResult counted = Connection().Exec("SELECT row_count, first_row, last_row FROM " +
                                                       CallOf(api::JournalCount, session_.Api()),
                                                   Filter());
        if (counted.Rows() == 0)
            throw EDatabaseError(ServerMessage::NoJournal(session_.Connection().Server()));
        count_ = static_cast<int>(
            std::clamp<qint64>(counted.Integer(0, 0), 0, std::numeric_limits<int>::max()));
        firstRow_ = counted.IsNull(0, 1) ? QVariant() : QVariant(counted.Integer(0, 1));
        lastRow_ = counted.IsNull(0, 2) ? QVariant() : QVariant(counted.Integer(0, 2));
        settled_ = true;
    }

    ServerSession &session_;
    JournalFilter filter_;
    bool settled_ = false;
    int count_ = 0;
    // The row numbers of the oldest and the newest row at the count; none where no row is
    // let through.
    QVariant firstRow_;
    QVariant lastRow_;
};
} // namespace

bool JournalThroughFunctions(const QString &serviceFile) {
    return ServerSession::For(serviceFile).HasJournal();
}

std::unique_ptr<JournalReader> OpenJournalThroughFunctions(const QString &serviceFile,
                                                           const JournalFilter &filter) {
    ServerSession &session = ServerSession::For(serviceFile);
    // An earlier version's functions serve no journal.
    if (!session.ServesJournal())
        throw EDatabaseError(ServerMessage::NoJournal(session.Connection().Server()));
    return std::make_unique<FunctionJournalReader>(session, filter);
}

} // namespace postgres
