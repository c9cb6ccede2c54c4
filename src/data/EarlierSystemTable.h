#pragma once

#include <QString>

// True when the file at `path` starts with the header of a table of the earlier system
// (a header sniff only: the reader itself lives elsewhere).
bool IsEarlierSystemTable(const QString &path);

// The message for such a file where a table file was expected: it names the command that
// converts it.
QString EarlierSystemTableMessage(const QString &path);
