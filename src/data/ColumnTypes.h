#pragma once

#include "Field.h"

#include <QString>
#include <QVariant>
#include <optional>

// What the table objects know of one column, read from its declared SQL type.
struct ColumnInfo {
    QString name;
    TFieldType type = TFieldType::ftString;
    int size = 0; // GB18030 bytes; 0 = unlimited
};

// The widest text column, in GB18030 bytes: a wider declared width is taken as this one.
inline constexpr int kMaxColumnWidth = 8192;
// How much of a cell is read: a text column's width in characters (no character is less
// than one byte), so many characters of a text column without one, so many of a flag's text.
inline constexpr int kUnlimitedReadCharacters = 8192;
inline constexpr int kFlagReadCharacters = 64;

// BOOLEAN, BOOL and LOGICAL are flags; every other type is text, its width the first
// number in parentheses ("VARCHAR(10)", "CHAR(4)"), at most kMaxColumnWidth, or unlimited.
ColumnInfo ColumnFromDeclaredType(const QString &name, const QString &declaredType);

// The most characters of a cell of `column` that reading can need.
int ReadCharacters(const ColumnInfo &column);

// The first `characters` characters (code points, as the engine's substr counts) of `text`.
QString CutToCharacters(const QString &text, int characters);

// The longest start of `text` whose GB18030 form fits `width` bytes, cut between
// characters, never inside one. A width of 0 or less keeps the whole text.
QString CutToWidth(const QString &text, int width);
// Whether every character of `text` is one of GBK's, the earlier system's character set:
// one or two bytes in GB18030 (the characters GB18030 added take four).
bool IsGbkText(const QString &text);
// The same for text given as `bytes` bytes of UTF-8, as a table file holds it. Text of
// ASCII only, the usual job number or password hash, is cut without a look at each
// character.
QString CutUtf8ToWidth(const char *utf8, qsizetype bytes, int width);

// A value as the table objects hold it: null (no value), bool (flags) or a non-empty text.
// Its text form: "" for no value, "True"/"False" for a flag.
QString ValueText(const QVariant &value);
bool SameValue(const QVariant &a, const QVariant &b);

// Reads a flag leniently from what a file may hold: integers and reals (0 is false,
// anything else true), and texts such as "True", "t", "yes", "0" in any letter case.
// Text it cannot read as a flag is no value.
QVariant FlagFromText(const QString &text);

// Reads a flag as it is typed or looked up: "True" or "False" in any letter case, or the
// empty text for no value (a null QVariant). Any other text is no flag: std::nullopt.
std::optional<QVariant> FlagFromTypedText(const QString &text);
