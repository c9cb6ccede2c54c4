#pragma once

#include <QString>

// One Han character's reading from ICU's transforms, toneless ("zeng", "lv"), made at the
// first look at that character and kept for the process's life: a name costs a few table
// look-ups, not a transform. Safe to call from several threads. The empty text when ICU has
// no reading for it.
QString GivenNameReading(char32_t han);
// Its reading as a surname (ICU's Han-Latin/Names on the character alone).
QString SurnameReading(char32_t han);
