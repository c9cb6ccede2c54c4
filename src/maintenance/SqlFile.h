#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>
#include <utility>

// The server's SQL as its files in sql/ hold it (embedded as resources under
// ":/renshi/sql/"): each one a script that psql -f runs once its placeholders are filled.
namespace maintenance {

// A placeholder such as "{A}" and what it stands for, quoted already.
using Placeholders = QList<std::pair<QByteArray, QByteArray>>;

// `schema` as the placeholders `mark` (quoted as an identifier) and `mark`_TEXT (its name
// as a literal): {"A", "人员 x"} gives {A} = "人员 x" and {A_TEXT} = '人员 x'.
Placeholders SchemaPlaceholders(const QByteArray &mark, const QString &schema);

// The statements of the file `name` (e.g. "api_functions.sql"), each placeholder filled;
// a placeholder left unfilled is a fault of the program and throws std::logic_error.
QByteArrayList SqlFileStatements(const QString &name, const Placeholders &placeholders);

// `script` cut into its statements at each semicolon outside quotes, dollar quotes and
// comments; comments between statements left out, empty statements none.
QByteArrayList SplitStatements(const QByteArray &script);

} // namespace maintenance
