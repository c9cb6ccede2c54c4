#include "Table.h"

#include "ColumnTypes.h"
#include "DataStore.h"
#include "Exceptions.h"

#include <vector>

namespace {
const QString kFieldNotFound = QStringLiteral("未发现字段 '%1'");
const QString kListIndex = QStringLiteral("列表索引越界 (%1)");
const QString kClosed = QStringLiteral("无法在关闭的数据集上执行该操作");
const QString kOpen = QStringLiteral("无法在打开的数据集上执行该操作");
const QString kNotEditing = QStringLiteral("数据集不在修改或插入模式");
const QString kReadOnly = QStringLiteral("无法修改只读的数据集");
const QString kEmpty = QStringLiteral("无法在空数据集上执行该操作");
const QString kNoTableName = QStringLiteral("未指定表名");
const QString kNotAFlag = QStringLiteral("'%1' 不是有效的逻辑值");
} // namespace

struct TTable::Impl {
    using Values = RowStore::Values;

    QString directory;
    QString tableName;
    bool readOnlyAsked = false;
    TDataSetState state = TDataSetState::dsInactive;
    std::unique_ptr<RowStore> store;             // while open
    std::vector<std::unique_ptr<TField>> fields; // grows only: handles stay valid

    // The current stored row. While inserting it is the row that was current before.
    bool hasCurrent = false;
    qint64 currentRowid = 0;
    Values currentValues;
    bool eof = false;
    bool bof = false;

    // The row being edited or inserted, and what it held when that began.
    Values pending;
    Values original;
    int insertPosition = 0; // where the new row shows among the stored rows

    QString readError; // the first read that failed where no error could be raised
    JournalRule journalRule;

    // The rule's record of a change from `before` to `after` (either may be missing).
    std::optional<JournalEntry> RecordOf(TableChange::Kind kind, const Values *before,
                                         const Values *after) const {
        if (!journalRule)
            return std::nullopt;
        TableChange change;
        change.kind = kind;
        for (int i = 0; i < ColumnCount(); ++i) {
            change.columns << Columns()[i].name;
            if (before != nullptr)
                change.before << ValueText(before->value(i));
            if (after != nullptr)
                change.after << ValueText(after->value(i));
        }
        return journalRule(change);
    }

    bool Editing() const {
        return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
    }
    const QVector<ColumnInfo> &Columns() const {
        static const QVector<ColumnInfo> none;
        return store ? store->Columns() : none;
    }
    int ColumnCount() const { return static_cast<int>(Columns().size()); }

    void SetCurrent(const std::optional<RowStore::Row> &row) {
        hasCurrent = row.has_value();
        currentRowid = row ? row->rowid : 0;
        currentValues = row ? row->values : Values();
    }

    // The stored position of the current row; the row after it when another connection
    // deleted it since the positions were read.
    int StoredPosition() {
        if (!hasCurrent)
            return -1;
        const int count = store->Count();
        return count == 0 ? -1 : std::min(store->PositionOf(currentRowid), count - 1);
    }

    void MoveToStored(int position) {
        const Values *values = store->RowAt(position);
        hasCurrent = values != nullptr;
        currentRowid = hasCurrent ? store->RowidAt(position) : 0;
        currentValues = hasCurrent ? *values : Values();
    }

    // After another connection's writes: the current row's values as stored now; a row
    // that is gone keeps the values last read.
    void RereadCurrent() {
        if (!hasCurrent)
            return;
        if (auto values = store->Read(currentRowid))
            currentValues = *values;
    }

    void DropPending() {
        pending.clear();
        original.clear();
        state = TDataSetState::dsBrowse;
    }
};

TTable::TTable(const QString &name, QObject *parent)
    : QObject(parent), name_(name), d_(std::make_unique<Impl>()) {}

TTable::~TTable() = default;

namespace {
[[noreturn]] void Raise(const QString &object, const QString &text) {
    throw EDatabaseError(object + QStringLiteral(": ") + text);
}
} // namespace

QString TTable::DatabaseName() const {
    return d_->directory;
}

void TTable::SetDatabaseName(const QString &directory) {
    if (directory == d_->directory)
        return;
    if (Active())
        Raise(name_, kOpen);
    d_->directory = directory;
}

QString TTable::TableName() const {
    return d_->tableName;
}

void TTable::SetTableName(const QString &name) {
    if (name == d_->tableName)
        return;
    if (Active())
        Raise(name_, kOpen);
    d_->tableName = name;
}

void TTable::SetReadOnly(bool readOnly) {
    if (readOnly == d_->readOnlyAsked)
        return;
    if (Active())
        Raise(name_, kOpen);
    d_->readOnlyAsked = readOnly;
}

bool TTable::ReadOnly() const {
    return d_->readOnlyAsked || (d_->store && d_->store->ReadOnly());
}

bool TTable::CanModify() const {
    return Active() && !ReadOnly();
}

bool TTable::Active() const {
    return d_->state != TDataSetState::dsInactive;
}

TDataSetState TTable::State() const {
    return d_->state;
}

void TTable::Open() {
    if (Active())
        return;
    if (d_->tableName.isEmpty())
        Raise(name_, kNoTableName);
    try {
        d_->store = OpenDataStore(d_->directory)->OpenTable(d_->tableName, d_->readOnlyAsked);
        d_->SetCurrent(d_->store->First());
    } catch (...) {
        d_->store.reset();
        d_->SetCurrent(std::nullopt);
        throw;
    }
    d_->readError.clear();
    while (d_->fields.size() < static_cast<size_t>(d_->ColumnCount()))
        d_->fields.push_back(std::make_unique<TField>(this, static_cast<int>(d_->fields.size())));
    d_->state = TDataSetState::dsBrowse;
    d_->bof = true;
    d_->eof = !d_->hasCurrent;
    emit StateChanged();
    emit DataChanged();
}

void TTable::Close() {
    if (!Active())
        return;
    d_->readError.clear();
    d_->pending.clear();
    d_->original.clear();
    d_->store.reset();
    d_->SetCurrent(std::nullopt);
    d_->state = TDataSetState::dsInactive;
    d_->eof = d_->bof = false;
    emit StateChanged();
    emit DataChanged();
}

bool TTable::Locate(const QString &column, const QString &value, TLocateOptions options) {
    if (!Active())
        Raise(name_, kClosed);
    TField *field = FindField(column);
    if (field == nullptr)
        Raise(name_, kFieldNotFound.arg(column));
    // A changed pending edit is stored even when nothing is then found.
    Settle();
    // The lookup itself always reads the rows stored now; this only keeps the positions
    // and the current row's values in step with what other objects stored.
    bool othersChanged = false;
    const auto row = d_->store->FindNotingOthers(
        field->Index(), value, options.testFlag(loCaseInsensitive), othersChanged);
    if (row)
        d_->SetCurrent(row);
    else if (othersChanged)
        d_->RereadCurrent();
    if (row || othersChanged) {
        d_->eof = d_->bof = false;
        emit DataChanged();
    }
    return row.has_value();
}

TField &TTable::FieldByName(const QString &name) {
    TField *field = FindField(name);
    if (field == nullptr)
        Raise(name_, kFieldNotFound.arg(name));
    return *field;
}

TField *TTable::FindField(const QString &name) {
    const auto &columns = d_->Columns();
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return d_->fields[static_cast<size_t>(i)].get();
    }
    return nullptr;
}

TField &TTable::Fields(int index) {
    if (index < 0 || index >= FieldCount())
        throw EListError(kListIndex.arg(index));
    return *d_->fields[static_cast<size_t>(index)];
}

int TTable::FieldCount() const {
    return d_->ColumnCount();
}

void TTable::Edit() {
    if (!Active())
        Raise(name_, kClosed);
    if (d_->Editing())
        return;
    if (ReadOnly())
        Raise(name_, kReadOnly);
    if (!d_->hasCurrent) {
        Insert();
        return;
    }
    d_->pending = d_->original = d_->currentValues;
    d_->state = TDataSetState::dsEdit;
    emit StateChanged();
}

void TTable::Settle() {
    if (!d_->Editing())
        return;
    UpdateRecord();
    if (Modified())
        StorePending();
    else
        Cancel();
}

void TTable::StartNewRow(bool atEnd) {
    if (!Active())
        Raise(name_, kClosed);
    if (ReadOnly())
        Raise(name_, kReadOnly);
    Settle();
    d_->insertPosition = atEnd ? d_->store->Count() : std::max(0, d_->StoredPosition());
    d_->pending = d_->original = RowStore::Values(d_->ColumnCount());
    d_->state = TDataSetState::dsInsert;
    d_->eof = d_->bof = false;
    emit StateChanged();
    emit DataChanged();
}

void TTable::Insert() {
    StartNewRow(false);
}

void TTable::Append() {
    StartNewRow(true);
}

void TTable::Post() {
    UpdateRecord();
    if (!d_->Editing())
        Raise(name_, kNotEditing);
    StorePending();
}

void TTable::StorePending() {
    // On failure the engine's message goes up; the pending row and the state stay.
    const bool inserting = d_->state == TDataSetState::dsInsert;
    const std::optional<JournalEntry> record =
        d_->RecordOf(inserting ? TableChange::Kind::Inserted : TableChange::Kind::Updated,
                     inserting ? nullptr : &d_->original, &d_->pending);
    const JournalEntry *entry = record ? &*record : nullptr;
    if (inserting) {
        const qint64 rowid = d_->store->Insert(d_->pending, entry);
        // The row is stored now: failing to read it back must not leave it pending, or the
        // next Post would store it a second time.
        std::optional<RowStore::Values> stored;
        try {
            stored = d_->store->Read(rowid);
        } catch (const EDatabaseError &) {
        }
        d_->SetCurrent(RowStore::Row{rowid, stored ? *stored : d_->pending});
    } else {
        d_->store->Update(d_->currentRowid, d_->pending, d_->original, entry);
        const auto stored = d_->store->Read(d_->currentRowid);
        d_->currentValues = stored ? *stored : d_->pending;
    }
    d_->DropPending();
    emit StateChanged();
    emit DataChanged();
}

void TTable::Cancel() {
    if (!d_->Editing())
        return;
    d_->DropPending();
    emit StateChanged();
    emit DataChanged();
}

void TTable::Refresh() {
    if (!Active())
        Raise(name_, kClosed);
    Settle();
    d_->store->OthersChanged();
    d_->store->Forget();
    d_->readError.clear();
    if (!d_->hasCurrent) {
        d_->SetCurrent(d_->store->First());
    } else if (auto values = d_->store->Read(d_->currentRowid)) {
        d_->currentValues = *values;
    } else {
        // The current row is gone: the row after it, or the last one.
        auto next = d_->store->After(d_->currentRowid);
        d_->SetCurrent(next ? next : d_->store->Before(d_->currentRowid));
    }
    d_->eof = d_->bof = false;
    emit DataChanged();
}

void TTable::Delete() {
    if (!Active())
        Raise(name_, kClosed);
    if (d_->state == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (ReadOnly())
        Raise(name_, kReadOnly);
    if (!d_->hasCurrent)
        Raise(name_, kEmpty);
    const int position = d_->StoredPosition();
    const std::optional<JournalEntry> record =
        d_->RecordOf(TableChange::Kind::Deleted, &d_->currentValues, nullptr);
    d_->store->Delete(d_->currentRowid, record ? &*record : nullptr);
    const bool wasEditing = d_->Editing();
    if (wasEditing)
        d_->DropPending();
    const int count = d_->store->Count();
    if (count == 0)
        d_->SetCurrent(std::nullopt);
    else
        d_->MoveToStored(std::min(position, count - 1));
    d_->eof = !d_->hasCurrent;
    d_->bof = false;
    if (wasEditing)
        emit StateChanged();
    emit DataChanged();
}

void TTable::UpdateRecord() {
    if (d_->Editing())
        emit RecordUpdating();
}

bool TTable::Modified() const {
    if (!d_->Editing())
        return false;
    for (int i = 0; i < d_->pending.size(); ++i) {
        if (!SameValue(d_->pending[i], d_->original.value(i)))
            return true;
    }
    return false;
}

int TTable::RecordCount() const {
    if (!Active())
        return 0;
    try {
        return d_->store->Count() + (d_->state == TDataSetState::dsInsert ? 1 : 0);
    } catch (const Exception &error) {
        NoteReadError(error.Message());
        return d_->state == TDataSetState::dsInsert ? 1 : 0;
    }
}

int TTable::RecNo() const {
    if (!Active())
        return -1;
    if (d_->state == TDataSetState::dsInsert)
        return d_->insertPosition;
    try {
        return d_->StoredPosition();
    } catch (const Exception &error) {
        NoteReadError(error.Message());
        return -1;
    }
}

void TTable::MoveTo(int position) {
    if (!Active())
        Raise(name_, kClosed);
    const int count = RecordCount();
    if (count == 0)
        return;
    position = std::clamp(position, 0, count - 1);
    if (position == RecNo())
        return;
    // A new row shown above `position` leaves its place whether it is stored or dropped.
    if (d_->state == TDataSetState::dsInsert && position > d_->insertPosition)
        --position;
    Settle();
    const int stored = d_->store->Count();
    if (stored > 0)
        d_->MoveToStored(std::clamp(position, 0, stored - 1));
    d_->eof = d_->bof = false;
    emit DataChanged();
}

void TTable::First() {
    MoveTo(0);
    d_->bof = true;
    d_->eof = RecordCount() == 0;
}

void TTable::Last() {
    MoveTo(RecordCount() - 1);
    d_->eof = true;
    d_->bof = RecordCount() == 0;
}

void TTable::Next() {
    if (!Active())
        Raise(name_, kClosed);
    if (RecNo() >= RecordCount() - 1) {
        d_->eof = true;
        return;
    }
    MoveTo(RecNo() + 1);
}

void TTable::Prior() {
    if (!Active())
        Raise(name_, kClosed);
    if (RecNo() <= 0) {
        d_->bof = true;
        return;
    }
    MoveTo(RecNo() - 1);
}

bool TTable::Eof() const {
    return d_->eof;
}

bool TTable::Bof() const {
    return d_->bof;
}

QString TTable::DisplayText(int position, int column) const {
    return ValueText(ValueAt(position, column));
}

QVariant TTable::ValueAt(int position, int column) const {
    if (!Active() || column < 0 || column >= FieldCount() || position < 0)
        return QVariant();
    if (d_->state == TDataSetState::dsInsert) {
        if (position == d_->insertPosition)
            return d_->pending.value(column);
        if (position > d_->insertPosition)
            --position;
    }
    try {
        if (d_->state == TDataSetState::dsEdit && position == d_->StoredPosition())
            return d_->pending.value(column);
        if (d_->hasCurrent && d_->state == TDataSetState::dsBrowse &&
            position == d_->StoredPosition())
            return d_->currentValues.value(column);
        const RowStore::Values *row = d_->store->RowAt(position);
        return row != nullptr ? row->value(column) : QVariant();
    } catch (const Exception &error) {
        NoteReadError(error.Message());
        return QVariant();
    }
}

QString TTable::ReadError() const {
    return d_->readError;
}

void TTable::NoteReadError(const QString &message) const {
    if (!d_->readError.isEmpty())
        return;
    d_->readError = message;
    // Queued: the caller may be a view in the middle of painting.
    QMetaObject::invokeMethod(
        const_cast<TTable *>(this),
        [this, message] { emit const_cast<TTable *>(this)->ReadFailed(message); },
        Qt::QueuedConnection);
}

void TTable::StartTransaction() {
    if (!Active())
        Raise(name_, kClosed);
    if (ReadOnly())
        Raise(name_, kReadOnly);
    Settle();
    d_->store->BeginWrite();
}

void TTable::Commit() {
    Settle();
    try {
        d_->store->CommitWrite();
    } catch (...) {
        RereadAfterRollback();
        throw;
    }
}

void TTable::Rollback() {
    if (!d_->store->InWrite())
        return;
    Cancel();
    d_->store->RollbackWrite();
    RereadAfterRollback();
}

void TTable::RereadAfterRollback() {
    // Called on a way out of a failure already reported: this one only shows.
    try {
        Refresh();
    } catch (const Exception &error) {
        NoteReadError(error.Message());
    }
}

bool TTable::InTransaction() const {
    return d_->store->InWrite();
}

void TTable::SetJournalRule(JournalRule rule) {
    d_->journalRule = std::move(rule);
}

void TTable::Record(const JournalEntry &entry) {
    if (!Active())
        Raise(name_, kClosed);
    d_->store->Record(entry);
}

void TTable::CheckFile() {
    if (!Active())
        Raise(name_, kClosed);
    d_->store->CheckIntegrity();
}

const QString &TTable::ColumnName(int index) const {
    static const QString none;
    const auto &columns = d_->Columns();
    return index >= 0 && index < columns.size() ? columns[index].name : none;
}

TFieldType TTable::ColumnType(int index) const {
    const auto &columns = d_->Columns();
    return index >= 0 && index < columns.size() ? columns[index].type : TFieldType::ftString;
}

int TTable::ColumnSize(int index) const {
    const auto &columns = d_->Columns();
    return index >= 0 && index < columns.size() ? columns[index].size : 0;
}

QVariant TTable::CurrentValue(int index) const {
    if (index < 0 || index >= FieldCount())
        return QVariant();
    if (d_->Editing())
        return d_->pending.value(index);
    return d_->hasCurrent ? d_->currentValues.value(index) : QVariant();
}

void TTable::SetCurrentValue(int index, const QVariant &value) {
    if (!Active())
        Raise(name_, kClosed);
    if (ReadOnly())
        Raise(name_, kReadOnly);
    if (!d_->Editing())
        Raise(name_, kNotEditing);
    if (index < 0 || index >= FieldCount())
        throw EListError(kListIndex.arg(index));
    const ColumnInfo &column = d_->Columns()[index];
    QVariant stored;
    if (column.type == TFieldType::ftBoolean) {
        if (value.typeId() == QMetaType::Bool) {
            stored = value.toBool();
        } else if (!value.isNull()) {
            const std::optional<QVariant> flag = FlagFromTypedText(value.toString());
            if (!flag)
                Raise(name_, kNotAFlag.arg(value.toString()));
            stored = *flag;
        }
    } else if (!value.isNull()) {
        const QString text = CutToWidth(ValueText(value), column.size);
        if (!text.isEmpty())
            stored = text;
    }
    if (SameValue(stored, d_->pending[index]))
        return;
    d_->pending[index] = stored;
    emit FieldChanged(index);
}
