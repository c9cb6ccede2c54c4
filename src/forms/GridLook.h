#pragma once

class QTableView;

// The look every grid of the program has: rows of one text line, a narrow row indicator
// that only shows, left-aligned titles that take no clicks, single cell selection, and
// the system's window colour below the rows whatever colour the form has.
void ApplyGridLook(QTableView *grid);
