#pragma once

#include "Journal.h"

#include <QDateTime>
#include <QString>
#include <functional>

// The one deletion of journal rows there is (`renshi-admin journal --prune-before`): the
// rows of the journal of `directory` recorded before `before` (their 时间 earlier) go, and
// the record that `record` makes of how many went is written, in one transaction: both or
// neither. Returns the rows deleted. On the table files and on a server read directly; a
// desk that reaches the server only through its functions may delete nothing. Throws
// EDatabaseError naming the journal: none there, one that cannot be written.
int PruneJournalAt(const QString &directory, const QDateTime &before,
                   const std::function<JournalEntry(int deleted)> &record);
