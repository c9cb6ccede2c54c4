#include "DBCheckBox.h"

#include <QFocusEvent>
#include <QKeyEvent>

TDBCheckBox::TDBCheckBox(QWidget *parent) : QCheckBox(parent) {
    setTristate(true);
    setCheckState(Qt::Unchecked);
}

TDBCheckBox::~TDBCheckBox() {
    TDataLink::SetDataSource(nullptr);
}

void TDBCheckBox::SetDataSource(TDataSource *source) {
    TDataLink::SetDataSource(source);
    ShowField();
}

void TDBCheckBox::SetDataField(const QString &name) {
    dataField_ = name;
    ShowField();
}

TField *TDBCheckBox::Field() const {
    TTable *table = DataSet();
    if (!table || !table->Active() || dataField_.isEmpty())
        return nullptr;
    return table->FindField(dataField_);
}

Qt::CheckState TDBCheckBox::FieldState() const {
    TField *field = Field();
    if (!field)
        return Qt::Unchecked;
    if (field->IsNull())
        return Qt::PartiallyChecked;
    if (field->DataType() == TFieldType::ftBoolean)
        return field->AsBoolean() ? Qt::Checked : Qt::Unchecked;
    const QString text = field->AsString();
    if (text.compare(ValueChecked, Qt::CaseInsensitive) == 0)
        return Qt::Checked;
    if (text.compare(ValueUnchecked, Qt::CaseInsensitive) == 0)
        return Qt::Unchecked;
    return Qt::PartiallyChecked;
}

void TDBCheckBox::ShowField() {
    modified_ = false;
    setCheckState(FieldState());
}

void TDBCheckBox::WriteBack() {
    if (!modified_)
        return;
    modified_ = false;
    TField *field = Field();
    if (!field)
        return;
    const bool checked = checkState() == Qt::Checked;
    if (field->DataType() == TFieldType::ftBoolean)
        field->SetAsBoolean(checked);
    else
        field->SetAsString(checked ? ValueChecked : ValueUnchecked);
}

void TDBCheckBox::nextCheckState() {
    // Replaces the plain cycle: the row goes into editing first, and no input leads to
    // the indeterminate state.
    GuardedControlCall([this] {
        TTable *table = DataSet();
        if (!Field() || !table->CanModify() || !DataSource()->Edit())
            return;
        const Qt::CheckState next = checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked;
        setCheckState(next);
        modified_ = true;
    });
}

void TDBCheckBox::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && modified_) {
        ShowField();
        event->accept();
        return;
    }
    QCheckBox::keyPressEvent(event);
}

void TDBCheckBox::focusOutEvent(QFocusEvent *event) {
    QCheckBox::focusOutEvent(event);
    // The focus going to another window (a message box, say) is no exit from the box.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    GuardedControlCall([this] { WriteBack(); });
}

void TDBCheckBox::ActiveChanged() {
    ShowField();
    TTable *table = DataSet();
    // An open table without the column is an error of the table; say so once, at opening.
    if (table && table->Active() && !dataField_.isEmpty() && !table->FindField(dataField_))
        table->FieldByName(dataField_);
}

void TDBCheckBox::EditingChanged() {
    // Stored or cancelled: show what the row holds. Going into editing keeps the change.
    TTable *table = DataSet();
    if (!table || table->State() == TDataSetState::dsBrowse ||
        table->State() == TDataSetState::dsInactive)
        ShowField();
}

void TDBCheckBox::DataSetChanged() {
    ShowField();
}

void TDBCheckBox::RecordChanged(int column) {
    TField *field = Field();
    if (field && field->Index() == column)
        ShowField();
}

void TDBCheckBox::UpdateData() {
    WriteBack();
}
