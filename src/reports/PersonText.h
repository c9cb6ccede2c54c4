#pragma once

#include <QDate>
#include <QString>
#include <functional>

#include "PersonnelSchema.h"

namespace reports {

// The name of a dictionary's code ("民族", "01" → "汉族"); empty when unknown.
using CodeNames = std::function<QString(const QString &dictionary, const QString &code)>;

// A stored date as the forms show it: "1985.03" (month precision, as the forms print it);
// a text that is no date is shown as it is.
QString MonthText(const QString &isoDate);
// Whole years from `isoDate` ("yyyy-MM-dd" or "yyyy-MM") to `on`; -1 when not a date.
int AgeOn(const QString &isoDate, const QDate &on);

// A value of a person as printed: a code by its name (the code itself where `names`
// knows none), a date by its month.
QString Shown(const PersonRecord &person, person::Column column, const CodeNames &names);
// A value of a row below, described by `columns`.
QString ShownRowValue(const QStringList &row, int column, const QVector<PersonColumn> &columns,
                      const CodeNames &names);

} // namespace reports
