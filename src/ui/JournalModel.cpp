#include "JournalModel.h"

#include "AccountStatus.h"
#include "Exceptions.h"

#include <algorithm>

const QStringList &JournalTitles() {
    static const QStringList titles = {
        JournalCol::Time,  JournalCol::Workstation, JournalCol::SystemUser, JournalCol::Operator,
        JournalCol::Event, JournalCol::Target,      JournalCol::Details};
    return titles;
}

namespace {
QString LocalTimeText(const QString &stored) {
    const QDateTime time = StoredUtcTime(stored);
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                          : stored;
}

QStringList Cells(const QString &shownTime, const JournalRow &row) {
    return {shownTime, row.workstation, row.systemUser, row.operatorNo,
            row.event, row.target,      row.details};
}

// "yyyy-MM-ddTHH:mm:ss.zzzZ" as the journal writes it, from the seconds on: what follows
// a minute's local text.
bool SecondsAsWritten(const QString &stored) {
    if (stored.size() != 24 || stored[16] != u':' || stored[19] != u'.' || stored[23] != u'Z')
        return false;
    for (int i : {17, 18, 20, 21, 22})
        if (!stored[i].isDigit())
            return false;
    return stored[17] < u'6';
}
} // namespace

QStringList JournalCells(const JournalRow &row) {
    return Cells(LocalTimeText(row.time), row);
}

QStringList TJournalCells::operator()(const JournalRow &row) {
    return Cells(ShownTime(row.time), row);
}

QString TJournalCells::ShownTime(const QString &stored) {
    if (!SecondsAsWritten(stored))
        return LocalTimeText(stored);
    const QStringView minute = QStringView(stored).left(16);
    if (!minute_.isEmpty() && minute == minute_)
        return localMinute_ + QStringView(stored).mid(16, 3).toString();
    const QDateTime time = StoredUtcTime(stored);
    if (!time.isValid())
        return stored;
    const QDateTime local = time.toLocalTime();
    // Offsets from UTC have been whole minutes since the zones took them, and no zone
    // changes its offset within a minute: the minute's local text holds for its seconds.
    if (local.offsetFromUtc() % 60 == 0) {
        minute_ = minute.toString();
        localMinute_ = local.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    } else {
        minute_.clear();
    }
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

TJournalModel::TJournalModel(QObject *parent) : QAbstractTableModel(parent) {}

TJournalModel::~TJournalModel() = default;

void TJournalModel::SetReader(std::unique_ptr<JournalReader> reader) {
    beginResetModel();
    reader_.reset();
    rows_ = 0;
    current_ = -1;
    blocks_.clear();
    failed_ = false;
    try {
        if (reader)
            rows_ = qMax(0, reader->Count());
        reader_ = std::move(reader);
    } catch (...) {
        rows_ = 0;
        endResetModel();
        throw;
    }
    endResetModel();
}

void TJournalModel::SetCurrentRow(int row) {
    const int previous = current_;
    current_ = row;
    for (int section : {previous, current_})
        if (section >= 0 && section < rows_)
            emit headerDataChanged(Qt::Vertical, section, section);
}

QVector<QStringList> TJournalModel::ReadBlock(int first) const {
    const int count = std::min(kBlockRows, rows_ - first);
    // Rows from the nearer end: the newest from the top, the oldest from the bottom.
    const bool fromOldest = first + count / 2 >= rows_ / 2 && first > 0;
    QVector<JournalRow> rows = fromOldest ? reader_->Rows(rows_ - first - count, count, true)
                                          : reader_->Rows(first, count);
    if (fromOldest)
        std::reverse(rows.begin(), rows.end());
    QVector<QStringList> cells;
    cells.reserve(rows.size());
    for (const JournalRow &row : rows)
        cells.append(cells_(row));
    return cells;
}

const QStringList *TJournalModel::CellsAt(int row) const {
    if (!reader_ || row < 0 || row >= rows_)
        return nullptr;
    const int first = row - row % kBlockRows;
    auto kept = std::find_if(blocks_.begin(), blocks_.end(),
                             [first](const Block &block) { return block.first == first; });
    if (kept == blocks_.end()) {
        // A failed read is not tried again for every cell painted; 查询 starts afresh.
        if (failed_)
            return nullptr;
        Block block{first, {}, 0};
        try {
            block.cells = ReadBlock(first);
        } catch (const Exception &error) {
            NoteFailure(error.Message());
            return nullptr;
        } catch (const std::exception &error) {
            NoteFailure(QString::fromUtf8(error.what()));
            return nullptr;
        }
        if (blocks_.size() >= kKeptBlocks)
            blocks_.erase(
                std::min_element(blocks_.begin(), blocks_.end(),
                                 [](const Block &a, const Block &b) { return a.used < b.used; }));
        blocks_.append(std::move(block));
        kept = blocks_.end() - 1;
    }
    kept->used = ++uses_;
    const int offset = row - first;
    return offset < kept->cells.size() ? &kept->cells[offset] : nullptr;
}

void TJournalModel::NoteFailure(const QString &message) const {
    if (failed_)
        return;
    failed_ = true;
    // Queued: the caller may be a view in the middle of painting.
    auto *self = const_cast<TJournalModel *>(this);
    QMetaObject::invokeMethod(
        self, [self, message] { emit self->ReadFailed(message); }, Qt::QueuedConnection);
}

int TJournalModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TJournalModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(JournalTitles().size());
}

QVariant TJournalModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: { // a long 内容 is read in full over its cell
        if (role == Qt::ToolTipRole && index.column() != JournalTitles().size() - 1)
            return {};
        const QStringList *cells = CellsAt(index.row());
        return cells ? cells->value(index.column()) : QString();
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant TJournalModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return JournalTitles().value(section);
    // The row indicator, as the other grids show it.
    return section == current_ ? QStringLiteral("▶") : QString();
}

Qt::ItemFlags TJournalModel::flags(const QModelIndex &index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
