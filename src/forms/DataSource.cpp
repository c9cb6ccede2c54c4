#include "DataSource.h"

#include "Application.h"

TDataLink::~TDataLink() {
    SetDataSource(nullptr);
}

void TDataLink::SetDataSource(TDataSource *source) {
    if (source_ == source)
        return;
    if (source_)
        source_->RemoveLink(this);
    source_ = source;
    if (source_)
        source_->AddLink(this);
}

TTable *TDataLink::DataSet() const {
    return source_ ? source_->DataSet() : nullptr;
}

bool TDataLink::Active() const {
    TTable *table = DataSet();
    return table && table->Active();
}

TDataSource::TDataSource(const QString &name, QObject *parent) : QObject(parent), name_(name) {
    setObjectName(name);
}

TDataSource::~TDataSource() {
    for (QMetaObject::Connection &connection : connections_)
        disconnect(connection);
    const QVector<TDataLink *> links = links_;
    links_.clear();
    for (TDataLink *link : links)
        link->source_ = nullptr;
}

void TDataSource::SetDataSet(TTable *table) {
    if (table_ == table)
        return;
    for (QMetaObject::Connection &connection : connections_)
        disconnect(connection);
    connections_.clear();
    table_ = table;
    wasActive_ = table && table->Active();
    if (table) {
        connections_ << connect(table, &TTable::StateChanged, this,
                                &TDataSource::OnTableStateChanged);
        connections_ << connect(table, &TTable::DataChanged, this, [this] {
            Relay([](TDataLink *link) { link->DataSetChanged(); });
            emit DataChanged();
        });
        connections_ << connect(table, &TTable::FieldChanged, this, [this](int column) {
            Relay([column](TDataLink *link) { link->RecordChanged(column); });
            emit FieldChanged(column);
        });
        connections_ << connect(table, &TTable::RecordUpdating, this,
                                [this] { Relay([](TDataLink *link) { link->UpdateData(); }); });
    }
    Relay([](TDataLink *link) { link->ActiveChanged(); });
}

TDataSetState TDataSource::State() const {
    return table_ ? table_->State() : TDataSetState::dsInactive;
}

bool TDataSource::Edit() {
    if (!table_ || !table_->Active())
        return false;
    if (AutoEdit && table_->State() == TDataSetState::dsBrowse && table_->CanModify())
        table_->Edit();
    const TDataSetState state = table_->State();
    return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
}

void TDataSource::AddLink(TDataLink *link) {
    if (link && !links_.contains(link))
        links_.append(link);
}

void TDataSource::RemoveLink(TDataLink *link) {
    links_.removeAll(link);
}

void TDataSource::OnTableStateChanged() {
    const bool active = table_ && table_->Active();
    const bool activeChanged = active != wasActive_;
    wasActive_ = active;
    if (activeChanged)
        Relay([](TDataLink *link) { link->ActiveChanged(); });
    else
        Relay([](TDataLink *link) { link->EditingChanged(); });
    emit StateChanged();
}

void TDataSource::Relay(const std::function<void(TDataLink *)> &call) {
    // A link may remove itself or others while being told; tell only those still linked.
    const QVector<TDataLink *> links = links_;
    for (TDataLink *link : links) {
        if (links_.contains(link))
            GuardedControlCall([&] { call(link); });
    }
}

bool GuardedControlCall(const std::function<void()> &handler) {
    if (Application)
        return Application->Guard(handler);
    handler();
    return true;
}
