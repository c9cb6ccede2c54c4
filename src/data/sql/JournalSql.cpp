/*
 * Builds the journal's record rows and its insert, and reads the rows a filter lets through by
 * newest-first position. A reader settles once: one query gives the newest and oldest row numbers
 * and any kept count, and the count is either taken from these or counted through the filter up to
 * that newest number. A block is then found by subtraction from the newest number where the
 * numbers run without gaps, or else by an offset from the nearest anchor, a position whose row
 * number an earlier read found.
 */
#include "sql/JournalSql.h"

#include "ColumnTypes.h"

#include <QDateTime>
#include <QSysInfo>
#include <algorithm>
#include <limits>
#include <pwd.h>
#include <unistd.h>

namespace {
// The distance from `low` to `high`, which may span the whole 64-bit range.
quint64 Span(qint64 low, qint64 high) {
    // Unsigned subtraction wraps modulo 2^64, so for high >= low the result is exact even where
    // high - low would overflow; e.g. low -2^63 and high 2^63-1 give 2^64-1.
    return static_cast<quint64>(high) - static_cast<quint64>(low);
}

// Past this many rows from the nearest position known, a pass places every few rows.
constexpr int kFarOffset = 8192;
constexpr int kPlacedEvery = 256;

int AsPosition(qint64 count) {
    return static_cast<int>(std::clamp<qint64>(count, 0, std::numeric_limits<int>::max()));
}
} // namespace

QString SystemUser() {
    // Asked once, since the name service may be slow.
    static const QString user = [] {
        // getpwuid gives null for a user id with no entry; the numeric id is then the name.
        const passwd *entry = getpwuid(geteuid());
        return entry != nullptr && entry->pw_name != nullptr
                   ? QString::fromLocal8Bit(entry->pw_name)
                   : QString::number(geteuid());
    }();
    return user;
}

const QVector<ColumnInfo> &JournalColumns() {
    static const QVector<ColumnInfo> columns = [] {
        QVector<ColumnInfo> infos;
        for (const ColumnDef &column : JournalTable().columns)
            infos.append(ColumnFromDeclaredType(column.name, column.type));
        return infos;
    }();
    return columns;
}

// The texts follow JournalColumns()' order one for one; each is cut to its column's size, and a
// text left empty is stored as no value, a null QVariant.
RowStore::Values JournalValues(const JournalEntry &entry) {
    const QStringList texts{StoredTimeText(QDateTime::currentDateTimeUtc()),
                            QSysInfo::machineHostName(),
                            SystemUser(),
                            entry.operatorNo.isEmpty() ? JournalOperator() : entry.operatorNo,
                            entry.event,
                            entry.target,
                            CutToCharacters(entry.details, kJournalDetailsLimit)};
    RowStore::Values values;
    const QVector<ColumnInfo> &columns = JournalColumns();
    for (int i = 0; i < columns.size(); ++i) {
        const QString text = CutToWidth(texts.value(i), columns[i].size);
        values.append(text.isEmpty() ? QVariant() : QVariant(text));
    }
    return values;
}

BoundStatement JournalInsert(const QByteArray &table, const JournalEntry &entry, char mark) {
    return InsertStatement(table, JournalColumns(), JournalValues(entry), mark);
}

QString JournalWriteFailed(const QString &reason) {
    return QStringLiteral("无法写入日志：%1").arg(reason);
}

// Each value is appended before its mark is made, so a mark numbers its value's 1-based place;
// e.g. an operator and an event give $1 and $2 in the '$' dialect, and callers append their own
// parameters after these.
QByteArray SqlJournalReader::Conditions(QVector<QVariant> &parameters) const {
    const SqlDialect &dialect = source_.dialect;
    auto next = [&](const QVariant &value) {
        parameters.append(value);
        return dialect.Parameter(static_cast<int>(parameters.size()));
    };
    const QByteArray time = QuotedIdentifier(JournalCol::Time);
    QByteArrayList conditions;
    if (!filter_.operatorNo.isEmpty())
        conditions << dialect.caseFoldedEquals(QuotedIdentifier(JournalCol::Operator),
                                               next(AsciiLower(filter_.operatorNo)));
    if (!filter_.event.isEmpty())
        conditions << QuotedIdentifier(JournalCol::Event) + " = " + next(filter_.event);
    // The times are all of one form, so that their text sorts as the times do.
    if (filter_.since.isValid())
        conditions << time + " >= " + next(StoredTimeText(filter_.since));
    if (filter_.until.isValid())
        conditions << time + " < " + next(StoredTimeText(filter_.until));
    return conditions.join(" AND ");
}

void SqlJournalReader::Settle() {
    if (settled_)
        return;
    const SqlDialect &dialect = source_.dialect;
    const QByteArray &number = dialect.rowNumber;
    // One statement, one look: the kept count holds the rows up to that newest one. Each
    // end asked apart is one step down the index.
    const Integers ends =
        IntegerRows({"SELECT (SELECT max(" + number + ") FROM " + source_.table +
                         "), (SELECT min(" + number + ") FROM " + source_.table + ")" +
                         (source_.keptCount.isEmpty() ? "" : ", " + source_.keptCount),
                     {}})
            .value(0);
    // No newest row number means no rows at all, so the count is 0 whatever the filter.
    if (!ends.value(0)) {
        count_ = 0;
        settled_ = true;
        return;
    }
    high_ = *ends[0];
    low_ = *ends[1];
    QVector<QVariant> parameters;
    const QByteArray conditions = Conditions(parameters);
    const std::optional<qint64> kept = ends.value(2);
    // The kept count is used only without a filter and when it can fit between the ends: n rows
    // need n distinct numbers in low..high, so n - 1 <= high - low. E.g. low 5 and high 14 allow
    // up to 10.
    if (conditions.isEmpty() && kept && *kept > 0 &&
        static_cast<quint64>(*kept - 1) <= Span(low_, high_)) {
        count_ = AsPosition(*kept);
    } else {
        // Through the index that serves the filter: its entries hold the row numbers.
        parameters.append(high_);
        const Integers counted =
            IntegerRows({"SELECT count(*), min(" + number + "), max(" + number + ") FROM " +
                             source_.table + " WHERE " +
                             (conditions.isEmpty() ? QByteArray() : conditions + " AND ") + number +
                             " <= " + dialect.Parameter(static_cast<int>(parameters.size())),
                         parameters})
                .value(0);
        count_ = AsPosition(counted.value(0).value_or(0));
        // With no row let through the ends stay as read; Rows then returns early for any position.
        if (count_ > 0) {
            low_ = *counted[1];
            high_ = *counted[2];
        }
    }
    settled_ = true;
}

// Numbers the rows let through newest first from 0 and keeps every 256th with its row number,
// dropping positions at or past the settled count. The flag is set first, so the pass runs at most
// once.
void SqlJournalReader::PlaceEveryFewRows() {
    everyFewPlaced_ = true;
    const SqlDialect &dialect = source_.dialect;
    const QByteArray &number = dialect.rowNumber;
    QVector<QVariant> parameters;
    QByteArray where = Conditions(parameters);
    if (!where.isEmpty())
        where += " AND ";
    parameters << low_ << high_;
    where += number + " BETWEEN " + dialect.Parameter(static_cast<int>(parameters.size()) - 1) +
             " AND " + dialect.Parameter(static_cast<int>(parameters.size()));
    const QVector<Integers> placed =
        IntegerRows({"SELECT n, r FROM (SELECT " + number + " AS r, row_number() OVER (ORDER BY " +
                         number + " DESC) - 1 AS n FROM " + source_.table + " WHERE " + where +
                         ") placed WHERE n % " + QByteArray::number(kPlacedEvery) + " = 0",
                     parameters});
    for (const Integers &row : placed) {
        if (row.value(0) && row.value(1) && *row.value(0) < count_)
            anchors_[static_cast<int>(*row[0])] = *row[1];
    }
}

int SqlJournalReader::Count() {
    Settle();
    return count_;
}

QVector<SqlJournalReader::NumberedRow> SqlJournalReader::Block(int first, int count) {
    const SqlDialect &dialect = source_.dialect;
    const QByteArray &number = dialect.rowNumber;
    QByteArrayList columns;
    for (const ColumnInfo &column : JournalColumns())
        columns << "substr(" + QuotedIdentifier(column.name) + ", 1, " +
                       QByteArray::number(column.size > 0 ? column.size : kJournalDetailsLimit) +
                       ")";
    const QByteArray select =
        "SELECT " + number + ", " + columns.join(", ") + " FROM " + source_.table + " WHERE ";
    QVector<QVariant> parameters;
    auto next = [&](const QVariant &value) {
        parameters.append(value);
        return dialect.Parameter(static_cast<int>(parameters.size()));
    };
    // Gapless case: count_ rows over high_ - low_ + 1 numbers means every number is there, so
    // newest-first position p has number high_ - p. E.g. high_ 100, first 3, count 4 reads numbers
    // 94..97, descending.
    if (static_cast<quint64>(count_ - 1) == Span(low_, high_)) {
        // Every row number between the ends is let through.
        const qint64 top = high_ - first;
        const QByteArray lowest = next(top - (count - 1));
        return NumberedRows({select + number + " BETWEEN " + lowest + " AND " + next(top) +
                                 " ORDER BY " + number + " DESC",
                             parameters});
    }
    // The nearest positions read already: one newer than `first`, one older than `last`.
    const int last = first + count - 1;
    std::map<int, qint64>::const_iterator older, newer;
    bool hasNewer = false;
    int fromNewer = 0, fromOlder = 0;
    // newer is the last anchor before first and older the first anchor after last; fromNewer and
    // fromOlder count the rows between each and the block, the journal's ends serving where no
    // anchor lies. E.g. anchors at 0 and 200, first 50, last 59: fromNewer 49, fromOlder 140.
    const auto nearest = [&] {
        older = anchors_.upper_bound(last);
        newer = anchors_.lower_bound(first);
        hasNewer = newer != anchors_.begin();
        if (hasNewer)
            --newer;
        fromNewer = first - (hasNewer ? newer->first + 1 : 0);
        fromOlder = (older != anchors_.end() ? older->first - 1 : count_ - 1) - last;
    };
    nearest();
    if (std::min(fromNewer, fromOlder) > kFarOffset && !everyFewPlaced_) {
        PlaceEveryFewRows();
        nearest();
    }
    // The nearer side is read from, the newer one on a tie, so the OFFSET skipped is the smaller.
    const bool downward = fromNewer <= fromOlder;

    QByteArray where = Conditions(parameters);
    if (!where.isEmpty())
        where += " AND ";
    // One range of row numbers, from the row read next to them: the engine seeks an index
    // to one bound at each end and would scan past a second one.
    const qint64 from = !downward && older != anchors_.end() ? older->second + 1 : low_;
    const qint64 to = downward && hasNewer ? newer->second - 1 : high_;
    const QByteArray lowest = next(from);
    where += number + " BETWEEN " + lowest + " AND " + next(to);
    const QByteArray limit = next(count);
    const QByteArray offset = next(downward ? fromNewer : fromOlder);
    QVector<NumberedRow> rows =
        NumberedRows({select + where + " ORDER BY " + number + (downward ? " DESC" : " ASC") +
                          " LIMIT " + limit + " OFFSET " + offset,
                      parameters});
    if (!downward)
        std::reverse(rows.begin(), rows.end());
    // A block that came back short (rows pruned meanwhile) places nothing for certain.
    if (rows.size() == count) {
        // The block's two ends become anchors for later reads near them.
        anchors_[first] = rows.first().number;
        anchors_[last] = rows.last().number;
    }
    return rows;
}

QVector<JournalRow> SqlJournalReader::Rows(int position, int count, bool oldestFirst) {
    Settle();
    if (position < 0 || count <= 0 || position >= count_)
        return {};
    count = std::min(count, count_ - position);
    // Oldest-first position p begins at newest-first position count_ - p - count; e.g. count_ 100,
    // position 0, count 10 reads newest-first 90..99, then reverses them.
    const int first = oldestFirst ? count_ - position - count : position;
    const QVector<NumberedRow> block = Block(first, count);
    QVector<JournalRow> rows;
    rows.reserve(block.size());
    for (const NumberedRow &numbered : block)
        rows.append(numbered.row);
    if (oldestFirst)
        std::reverse(rows.begin(), rows.end());
    return rows;
}
