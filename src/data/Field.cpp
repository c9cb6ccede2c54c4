#include "Field.h"

#include "ColumnTypes.h"
#include "Table.h"

const QString &TField::FieldName() const {
    return table_->ColumnName(index_);
}

TFieldType TField::DataType() const {
    return table_->ColumnType(index_);
}

int TField::Size() const {
    return table_->ColumnSize(index_);
}

QString TField::AsString() const {
    return ValueText(table_->CurrentValue(index_));
}

void TField::SetAsString(const QString &text) {
    table_->SetCurrentValue(index_, text);
}

bool TField::IsNull() const {
    return table_->CurrentValue(index_).isNull();
}

bool TField::AsBoolean() const {
    const QVariant value = table_->CurrentValue(index_);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return FlagFromText(value.toString()).toBool();
}

void TField::SetAsBoolean(bool value) {
    table_->SetCurrentValue(index_, value);
}

void TField::Clear() {
    table_->SetCurrentValue(index_, QVariant());
}
