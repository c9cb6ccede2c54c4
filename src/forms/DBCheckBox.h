#pragma once

#include "DataSource.h"

#include <QCheckBox>
#include <QString>

// A check box bound to one column of its data source's current row: checked for
// ValueChecked, unchecked for ValueUnchecked (a Boolean column: true and false),
// indeterminate while the column holds no value, unchecked while the table is closed.
//
// Input (a click, or Space) first puts the row into editing (AutoEdit; on a table without
// rows that starts a new row), then moves unchecked and indeterminate to checked and
// checked to unchecked; a row that cannot be edited leaves the box as it is. The change is
// written to the column when the box loses the focus to another control or when the row
// is stored, whichever comes first; Esc before that drops it.
class TDBCheckBox : public QCheckBox, private TDataLink {
    Q_OBJECT
public:
    explicit TDBCheckBox(QWidget *parent = nullptr);
    ~TDBCheckBox() override;

    TDataSource *DataSource() const { return TDataLink::DataSource(); }
    void SetDataSource(TDataSource *source);
    const QString &DataField() const { return dataField_; }
    void SetDataField(const QString &name);

    QString ValueChecked = QStringLiteral("True");
    QString ValueUnchecked = QStringLiteral("False");

    bool Modified() const { return modified_; } // a change not yet written

protected:
    void nextCheckState() override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void ActiveChanged() override;
    void EditingChanged() override;
    void DataSetChanged() override;
    void RecordChanged(int column) override;
    void UpdateData() override;

    TField *Field() const; // nullptr while closed or when the table lacks the column
    Qt::CheckState FieldState() const;
    void ShowField(); // drops a change not yet written
    void WriteBack();

    QString dataField_;
    bool modified_ = false;
};
