#include "JournalListing.h"

#include "JournalTime.h"
#include "Printable.h"

namespace admin {

QStringList JournalHeader() {
    QStringList names;
    for (const ColumnDef &column : JournalTable().columns)
        names << column.name;
    return names;
}

QStringList JournalCells(const JournalRow &row) {
    return {LocalJournalTime(row.time),
            row.workstation,
            row.systemUser,
            row.operatorNo,
            row.event,
            row.target,
            row.details};
}

QString TabSeparatedLine(const QStringList &cells) {
    QStringList shown;
    shown.reserve(cells.size());
    for (const QString &cell : cells)
        shown << Printable(cell);
    return shown.join(QLatin1Char('\t'));
}

} // namespace admin
