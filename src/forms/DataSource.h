#pragma once

#include "Table.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <functional>

class TDataSource;

// What a data-bound control hears from its data source. Each call runs under the
// application's guard, so a control's failure is shown and never unwinds through the
// table object that raised the signal.
class TDataLink {
public:
    virtual ~TDataLink();

    TDataSource *DataSource() const { return source_; }
    void SetDataSource(TDataSource *source);
    TTable *DataSet() const; // nullptr without a data source or table
    bool Active() const;     // the table is open

    virtual void ActiveChanged() {}  // the table opened or closed
    virtual void EditingChanged() {} // browse, edit or insert
    virtual void DataSetChanged() {} // rows re-read, added or deleted; row moved
    virtual void RecordChanged(int column) { Q_UNUSED(column); } // a current-row value
    virtual void UpdateData() {} // write what you hold into the row, now

private:
    friend class TDataSource;
    QPointer<TDataSource> source_;
};

// Links a table object to its data-bound controls: relays the table's signals to them and,
// when the table is about to store or settle a row, asks them to write what they hold.
class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(const QString &name, QObject *parent = nullptr);
    ~TDataSource() override;

    const QString &Name() const { return name_; }

    TTable *DataSet() const { return table_; }
    void SetDataSet(TTable *table);

    // A control that changes a value puts the current row into editing by itself.
    bool AutoEdit = true;

    TDataSetState State() const;
    // Puts the current row into editing when AutoEdit allows it and the table can be
    // changed (on a table without rows that starts a new row). True when the row is being
    // edited or inserted afterwards; a read-only or closed table gives false, silently.
    bool Edit();

    void AddLink(TDataLink *link);
    void RemoveLink(TDataLink *link);

signals:
    void StateChanged();
    void DataChanged();
    void FieldChanged(int column);

private:
    void Relay(const std::function<void(TDataLink *)> &call);
    void OnTableStateChanged();

    QString name_;
    QPointer<TTable> table_;
    QVector<TDataLink *> links_;
    QVector<QMetaObject::Connection> connections_;
    bool wasActive_ = false;
};

// Runs a handler of a data-bound control: under the application's guard when there is
// an application object. True when it ran to its end.
bool GuardedControlCall(const std::function<void()> &handler);
