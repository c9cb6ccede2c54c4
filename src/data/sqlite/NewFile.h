#pragma once

#ifndef RENSHI_DATA_INTERNALS
#error "src/data/sqlite/ is private to renshi_data: include the headers at src/data's root"
#endif

#include <QByteArray>
#include <QString>

namespace sqlite {
// Creates the table file `directory`/`fileName` from `statements` in one transaction, as
// CreateTableFile does (its mode, refused when it exists, removed again on failure).
void CreateFileWithSchema(const QString &directory, const QString &fileName,
                          const QByteArray &statements);
} // namespace sqlite
