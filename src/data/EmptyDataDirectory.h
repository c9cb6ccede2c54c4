#pragma once

#include "Exceptions.h"

#include <QString>

// A data directory that holds none of the tables and names no server: a place nobody has
// set up yet (the installed program's system data directory before `renshi-admin init`).
bool HoldsNoTables(const QString &directory);

// Opening a table there: what the administrator has to do, in whole sentences, instead
// of the engine's word on the missing file. The error box shows it as it stands.
class ENoTables : public EDatabaseError {
public:
    explicit ENoTables(const QString &directory);
    bool Punctuated() const noexcept override { return true; }
};
