#pragma once

#include <QString>

// 姓名拼音 and 拼音缩写: a name's readings as toneless syllables separated by single spaces
// ("zeng xiao dan") and their first letters ("zxd"). The first character (or the first
// two, for the compound surnames) is read as a surname. ü is written "v" ("lv"), as the
// input methods type it.
//
// What has no reading is kept, never dropped: a run of Latin letters or digits is one
// word, lower-cased ("李 Anna" → "li anna", "la"); any other letter or a Han character
// without a reading is a word of its own, as it is. Blanks and marks (the middle dot of
// transcribed names, "·") only separate words.
struct NamePinyin {
    QString syllables; // 姓名拼音
    QString initials;  // 拼音缩写
};
NamePinyin PinyinOfName(const QString &name);

// The same readings without the surname rule: a dictionary entry's name, "汉族" → "hz".
NamePinyin PinyinOfText(const QString &text);

// Whether `typed` finds a person by their stored 姓名拼音 and 拼音缩写: it is a prefix of
// the whole pinyin (blanks ignored on both sides) or of the initials, in any letter case.
// The empty text matches nothing.
bool PinyinMatches(const QString &typed, const QString &syllables, const QString &initials);
// `typed` as the matcher compares it: lower-case, blanks and apostrophes removed; the
// stores use it to narrow a search by prefix.
QString PinyinSearchKey(const QString &typed);
