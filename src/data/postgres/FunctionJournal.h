#pragma once

#ifndef RENSHI_DATA_INTERNALS
#error "src/data/postgres/ is private to renshi_data: include the headers at src/data's root"
#endif

#include "Journal.h"

#include <QString>
#include <memory>

// The journal on a server that this desk reaches only through the server's functions:
// read by journal_count and journal_rows on the signed-in operator's session, which must
// be allowed into 系统维护 (the server refuses it otherwise). The rows are those of the
// first count: rows recorded later do not move the positions. A block is read from the
// nearer end of the rows let through, newest or oldest.
namespace postgres {

// Whether the server of the service file `serviceFile` has a journal its functions serve.
bool JournalThroughFunctions(const QString &serviceFile);

// Throws EDatabaseError when the server has no journal ("…没有日志表，请用 renshi-admin
// upgrade 添加" naming the server), or refuses the session or the operator.
std::unique_ptr<JournalReader> OpenJournalThroughFunctions(const QString &serviceFile,
                                                           const JournalFilter &filter);

} // namespace postgres
