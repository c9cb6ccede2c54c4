#pragma once

#include <QString>

class TTable;

// What a column holds, from its declared type.
enum class TFieldType {
    ftString,  // text, cut to Size() GB18030 bytes on write when Size() > 0
    ftBoolean, // 0/1/NULL, read as "True"/"False"/""
};

// One column of an open table object. A TField is a light handle: it belongs to its
// table object and reads and writes that object's current row.
class TField {
public:
    TField(TTable *table, int index) : table_(table), index_(index) {}

    const QString &FieldName() const;
    int Index() const { return index_; }
    TFieldType DataType() const;
    int Size() const; // width in GB18030 bytes; 0 when the column has none

    // The current row's value as text; the empty text for no value and with no current row.
    QString AsString() const;
    // Writes the row being edited or inserted. Text is cut to the column's width.
    void SetAsString(const QString &text);

    bool IsNull() const;
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    void Clear(); // sets no value

private:
    TTable *table_;
    int index_;
};
