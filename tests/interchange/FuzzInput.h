#pragma once

#include <cstddef>
#include <cstdint>

// One input to the readers: a zip goes to the .xlsx reader (with small limits, so that a
// bomb ends at once), anything else to the CSV reader. Every sheet is read to its end or
// to its error; a SheetError is the expected end of a bad input.
void FuzzOneInput(const uint8_t *data, size_t size);
