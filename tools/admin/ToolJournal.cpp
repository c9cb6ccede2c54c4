#include "ToolJournal.h"

#include "ColumnTypes.h"
#include "Errors.h"
#include "Exceptions.h"
#include "JournalFiles.h"
#include "Rows.h"
#include "Table.h"

#include <QFileInfo>

namespace admin {

namespace {
int TargetWidth() {
    for (const ColumnDef &column : JournalTable().columns) {
        if (column.name == JournalCol::Target)
            return ColumnFromDeclaredType(column.name, column.type).size;
    }
    return 64;
}
} // namespace

JournalEntry ToolEntry(const QString &event, const QString &target, const QString &details) {
    return {kToolOperator, event, target, details};
}

QString FolderTarget(const QString &path) {
    const int width = TargetWidth();
    if (Gb18030Length(path) <= width)
        return path;
    const QString ellipsis = QStringLiteral("…");
    const int room = width - Gb18030Length(ellipsis);
    QString tail;
    // By code points from the end, so that no surrogate pair is split.
    for (qsizetype i = path.size(); i > 0;) {
        qsizetype start = i - 1;
        if (start > 0 && path[start].isLowSurrogate() && path[start - 1].isHighSurrogate())
            --start;
        const QString longer = path.mid(start, path.size() - start);
        if (Gb18030Length(longer) > room)
            break;
        tail = longer;
        i = start;
    }
    return ellipsis + tail;
}

void RecordWithWrite(TTable &table, const JournalEntry &entry) {
    table.Record(entry);
}

void RecordAlone(const QString &directory, const JournalEntry &entry) {
    try {
        RecordAt(directory, entry);
    } catch (const Exception &e) {
        throw ToolError(WithSystemReason(e));
    }
}

void CheckJournalWritable(const QString &directory) {
    // On a server the owner's role writes every table; on the files the mode tells.
    if (QFileInfo::exists(JournalFile(directory)))
        OpenForWriting(directory, JournalTable());
}

} // namespace admin
