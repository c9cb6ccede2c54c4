#pragma once

#include "Field.h"

#include <QString>
#include <QVariant>

// What the table objects know of one column, read from its declared SQL type.
struct ColumnInfo {
    QString name;
    TFieldType type = TFieldType::ftString;
    int size = 0; // GB18030 bytes; 0 = unlimited
};

// BOOLEAN, BOOL and LOGICAL are flags; every other type is text, its width the first
// number in parentheses ("VARCHAR(10)", "CHAR(4)"), or unlimited.
ColumnInfo ColumnFromDeclaredType(const QString &name, const QString &declaredType);

// The longest start of `text` whose GB18030 form fits `width` bytes, cut between
// characters, never inside one. A width of 0 or less keeps the whole text.
QString CutToWidth(const QString &text, int width);

// A value as the table objects hold it: null (no value), bool (flags) or a non-empty text.
// Its text form: "" for no value, "True"/"False" for a flag.
QString ValueText(const QVariant &value);
bool SameValue(const QVariant &a, const QVariant &b);

// Reads a flag leniently from what a file may hold: integers and reals (0 is false,
// anything else true), and texts such as "True", "t", "yes", "0" in any letter case.
// Text it cannot read as a flag is no value.
QVariant FlagFromText(const QString &text);
