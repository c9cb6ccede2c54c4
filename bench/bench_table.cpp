// Table-object speed on large personnel tables: Locate by "编号" and Open, at 10k, 100k
// and 1M rows, to show that neither grows with the row count; reading rows by position as
// the grid does, with short cells and with every cell at its full width; the save of a
// permission row, without a journal and with its journal record; and the
// journal of 1,000,000 rows counted and read at random positions, with each filter.
#include "BenchData.h"
#include "Journal.h"
#include "Schema.h"
#include "Table.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

// One data directory per row count, made once for the whole run.
const QString &DirectoryWith(int rows, bool fullWidth = false) {
    static std::map<std::pair<int, bool>, std::unique_ptr<QTemporaryDir>> dirs;
    auto &dir = dirs[{rows, fullWidth}];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        if (fullWidth)
            MakeFullWidthPersonnelTable(dir->path(), rows);
        else
            MakePersonnelTable(dir->path(), rows);
    }
    static QString path;
    path = dir->path() + QLatin1Char('/');
    return path;
}

void BM_Locate(benchmark::State &state) {
    const int rows = static_cast<int>(state.range(0));
    TTable table(QStringLiteral("Table1"));
    table.SetDatabaseName(DirectoryWith(rows));
    table.SetTableName(QStringLiteral("人员.db"));
    table.Open();
    int i = 0;
    for (auto _ : state) {
        // Spread the lookups over the table, in lower case to exercise NOCASE.
        const QString jobNo =
            QStringLiteral("e%1").arg((i++ * 7919) % rows, 7, 10, QLatin1Char('0'));
        benchmark::DoNotOptimize(table.Locate(Col::JobNo, jobNo, loCaseInsensitive));
    }
}

void BM_Open(benchmark::State &state) {
    const int rows = static_cast<int>(state.range(0));
    TTable table(QStringLiteral("Table1"));
    table.SetDatabaseName(DirectoryWith(rows));
    table.SetTableName(QStringLiteral("人员.db"));
    for (auto _ : state) {
        table.Open();
        benchmark::DoNotOptimize(table.FieldByName(Col::Name).AsString());
        state.PauseTiming();
        table.Close();
        state.ResumeTiming();
    }
}

// One row of every column per iteration, in blocks of 64 rows spread over the table so
// that nearly every block is read from the file (the table object keeps only a few).
void ReadRows(benchmark::State &state, bool fullWidth) {
    const int rows = static_cast<int>(state.range(0));
    TTable table(QStringLiteral("Table1"));
    table.SetDatabaseName(DirectoryWith(rows, fullWidth));
    table.SetTableName(QStringLiteral("人员.db"));
    table.Open();
    const int columns = table.FieldCount();
    int i = 0;
    for (auto _ : state) {
        const int block = (i / 64 * 7919) % (rows / 64);
        const int position = block * 64 + i % 64;
        ++i;
        for (int column = 0; column < columns; ++column)
            benchmark::DoNotOptimize(table.ValueAt(position, column));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ReadRowsShort(benchmark::State &state) {
    ReadRows(state, false);
}

void BM_ReadRowsFullWidth(benchmark::State &state) {
    ReadRows(state, true);
}

// One permission row saved per iteration, its flag turned over. Argument 0: no journal;
// 1: a journal, and the save carries its record, as the windows save it: inside the event
// loop, whose next turn (not timed) moves the record from the table file into the journal;
// 2: a journal, and a save without a record (which must cost what 0 does); 3: as 1, but
// without an event loop (a tool), so that the save waits for the move as well.
void BM_PostPermission(benchmark::State &state) {
    const bool journal = state.range(0) != 0;
    const bool record = state.range(0) == 1 || state.range(0) == 3;
    QTemporaryDir dir;
    CreateTableFile(dir.path(), PermissionTable());
    if (journal)
        CreateTableFile(dir.path(), JournalTable());
    TTable table(QStringLiteral("Table1"));
    table.SetDatabaseName(dir.path());
    table.SetTableName(QStringLiteral("权限"));
    table.Open();
    table.Append();
    table.FieldByName(Col::PermissionNo).SetAsString(QStringLiteral("L1"));
    table.Post();
    if (record)
        table.SetJournalRule([](const TableChange &change) -> std::optional<JournalEntry> {
            return JournalEntry{QStringLiteral("admin"), JournalEvent::PermissionsChanged,
                                change.after.value(0),
                                PermissionChangeDetails(change.before.mid(1), change.after.mid(1))};
        });
    bool flag = false;
    const auto save = [&] {
        flag = !flag;
        table.Edit();
        table.FieldByName(QStringLiteral("系统维护")).SetAsBoolean(flag);
        table.Post();
    };
    if (state.range(0) != 1) {
        for (auto _ : state)
            save();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        for (auto _ : state) {
            save();
            state.PauseTiming();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
        loop.quit();
    });
    loop.exec();
}

// The journal of 1M rows, made once; the filters by the benchmark's argument.
QString JournalDirectory() {
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        MakeJournal(dir.path(), 1'000'000);
        made = true;
    }
    return dir.path();
}

JournalFilter FilterOf(int kind) {
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    switch (kind) {
    case 1: // one operator in a hundred, case folded
        return {QStringLiteral("e0000042"), {}, {}, {}};
    case 2: // one row in ten
        return {{}, JournalEvent::SignInFailed, {}, {}};
    case 3: // the last day
        return {{}, {}, start.addSecs(1'000'000 - 86'400), {}};
    case 4: // a range holding every row
        return {{}, {}, start, start.addYears(1)};
    default:
        return {};
    }
}

// Opening and counting: a new reader each time, as a window does when its filter changes.
void BM_JournalCount(benchmark::State &state) {
    const JournalFilter filter = FilterOf(static_cast<int>(state.range(0)));
    const QString directory = JournalDirectory();
    for (auto _ : state)
        benchmark::DoNotOptimize(OpenJournal(directory, filter)->Count());
}

// A block of 64 at a random position of a reader kept open, as a grid scrolled by jumps.
void BM_JournalRows(benchmark::State &state) {
    const auto reader = OpenJournal(JournalDirectory(), FilterOf(static_cast<int>(state.range(0))));
    const int count = reader->Count();
    int i = 0;
    for (auto _ : state) {
        const int position = static_cast<int>((qint64(++i) * 7'919'113) % std::max(1, count));
        benchmark::DoNotOptimize(reader->Rows(position, 64));
    }
}

} // namespace

BENCHMARK(BM_JournalCount)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JournalRows)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostPermission)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadRowsShort)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadRowsFullWidth)->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Locate)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Open)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
