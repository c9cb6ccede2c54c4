// renshi-admin journal: the journal's rows, oldest first, chosen by time, operator and
// event, for the terminal or as CSV; --prune-before deletes the old ones, and records that.

#include "Commands.h"
#include "CsvText.h"
#include "DataStore.h"
#include "Errors.h"
#include "Exceptions.h"
#include "Journal.h"
#include "JournalListing.h"
#include "JournalPrune.h"
#include "JournalTime.h"
#include "Rows.h"
#include "Schema.h"
#include "ToolJournal.h"

#include <cstdio>

namespace admin {

namespace {

const QString kSince = QStringLiteral("--since");
const QString kUntil = QStringLiteral("--until");
const QString kPruneBefore = QStringLiteral("--prune-before");

JournalFilter FilterOf(const Arguments &args) {
    JournalFilter filter;
    filter.operatorNo = args.operatorNo.value_or(QString());
    filter.event = args.event.value_or(QString());
    if (args.since)
        filter.since = ParseJournalTime(*args.since, kSince);
    if (args.until)
        filter.until = ParseJournalTime(*args.until, kUntil);
    return filter;
}

void Write(const QString &text) {
    std::fputs(text.toUtf8().constData(), stdout);
}

// The rows a page at a time, so that a long journal never sits in memory whole.
void ListJournal(const Arguments &args, const QString &directory) {
    constexpr int kPage = 500;
    try {
        const std::unique_ptr<JournalReader> reader = OpenJournal(directory, FilterOf(args));
        const int count = reader->Count();
        if (args.csv) // spreadsheets read the Chinese texts right only with it
            std::fwrite(kCsvUtf8Mark.constData(), 1, size_t(kCsvUtf8Mark.size()), stdout);
        Write(args.csv ? CsvRecord(JournalHeader()) : TabSeparatedLine(JournalHeader()) + '\n');
        for (int position = 0; position < count; position += kPage) {
            const QVector<JournalRow> rows = reader->Rows(position, kPage, true);
            for (const JournalRow &row : rows) {
                const QStringList cells = JournalCells(row);
                Write(args.csv ? CsvRecord(cells) : TabSeparatedLine(cells) + '\n');
            }
            if (rows.size() < kPage)
                break;
        }
    } catch (const Exception &e) {
        std::fflush(stdout);
        throw ToolError(WithSystemReason(e));
    }
    std::fflush(stdout);
}

} // namespace

void PruneJournal(const QString &directory, const QDateTime &before) {
    const QString cutoff = StoredTimeText(before);
    if (before > QDateTime::currentDateTimeUtc())
        throw ToolError(QStringLiteral("%1 还没到：--prune-before 的时刻不能在将来；什么也没有删")
                            .arg(LocalJournalTime(cutoff)));
    int deleted = 0;
    try {
        deleted = PruneJournalAt(directory, before, [&](int count) {
            return ToolEntry(JournalEvent::Pruned, FolderTarget(directory),
                             FieldPairDetails({QStringLiteral("行数"), QStringLiteral("早于")},
                                              {QString::number(count), cutoff}));
        });
    } catch (const Exception &e) {
        throw ToolError(WithSystemReason(e) + QStringLiteral("；什么也没有删"));
    }
    Say(QStringLiteral("已删除日志中早于 %1 的 %2 行，并记下了这次清理")
            .arg(LocalJournalTime(cutoff))
            .arg(deleted));
}

void CheckJournalArguments(const Arguments &args) {
    if (!args.pruneBefore) {
        const JournalFilter filter = FilterOf(args);
        if (filter.since.isValid() && filter.until.isValid() && filter.since >= filter.until)
            throw UsageError(QStringLiteral("--since 的时间须早于 --until 的"));
        return;
    }
    if (args.since || args.until || args.operatorNo || args.event || args.csv)
        throw UsageError(QStringLiteral(
            "--prune-before 不和 --since、--until、--operator、--event、--csv 一起用"));
    if (args.as || args.passwordStdin)
        throw UsageError(QStringLiteral("--prune-before 不用 --as：清理日志在表文件上，"
                                        "或以表的属主的服务文件运行"));
    ParseJournalTime(*args.pruneBefore, kPruneBefore);
    const QString directory = TargetDirectory(args, false);
    bool desk = false;
    try {
        desk = OpenDataStore(directory)->NeedsSignIn();
    } catch (const Exception &e) {
        throw ToolError(WithSystemReason(e));
    }
    if (desk)
        throw ToolError(QStringLiteral("%1 的服务文件所用的角色只能经服务器的函数读写数据，"
                                       "不能删除日志的行；请以表的属主的服务文件清理日志")
                            .arg(directory));
}

void RunJournal(const Arguments &args) {
    const QString directory = TargetDirectory(args, false);
    if (args.pruneBefore)
        PruneJournal(directory, ParseJournalTime(*args.pruneBefore, kPruneBefore));
    else
        ListJournal(args, directory);
}

} // namespace admin
