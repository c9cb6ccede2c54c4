// The table objects on a PostgreSQL server beside the same on the files, in one run:
// Locate by "编号" at 10k, 100k and 1M rows; the main window's activation step (close,
// open, find the permission row); eight workstations (processes) each making 1,000
// lookup-and-save cycles on the permission table at once; a save through the server's
// functions with and without the journal's record. The server is the local
// cluster scripts/bench starts (RENSHI_TEST_PGHOST, a Unix socket).
#include "BenchData.h"
#include "BenchServerData.h"
#include "Exceptions.h"
#include "Measure.h"
#include "Schema.h"
#include "Table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

namespace {

double LocateMs(const QString &directory, int rows) {
    TTable table(QStringLiteral("Table1"));
    table.SetDatabaseName(directory);
    table.SetTableName(QStringLiteral("人员"));
    table.Open();
    int i = 0;
    return MedianMs(
        2001, [] {},
        [&] {
            table.Locate(Col::JobNo,
                         QStringLiteral("e%1").arg((i++ * 7919) % rows, 7, 10, QLatin1Char('0')),
                         loCaseInsensitive);
        });
}

double ActivationMs(const QString &directory) {
    TTable table(QStringLiteral("Table1"));
    table.SetDatabaseName(directory);
    table.SetTableName(QStringLiteral("权限"));
    table.Open();
    return MedianMs(
        501, [] {},
        [&] {
            table.Close();
            table.Open();
            table.Locate(Col::PermissionNo, QStringLiteral("P0000500"), loCaseInsensitive);
        });
}

// A permission row saved, one flag turned over each time; through the server's functions
// each save is recorded in the journal where the server has one.
double SaveMs(const QString &directory) {
    TTable table(QStringLiteral("Table1"));
    table.SetDatabaseName(directory);
    table.SetTableName(QStringLiteral("权限"));
    table.Open();
    table.Locate(Col::PermissionNo, QStringLiteral("P0000001"), loCaseInsensitive);
    bool flag = false;
    return MedianMs(
        201, [] {},
        [&] {
            flag = !flag;
            table.Edit();
            table.Fields(1).SetAsBoolean(flag);
            table.Post();
        });
}

// One workstation: `cycles` lookups of its own permission row, each followed by a save.
// Writes "<slowest ms> <errors>" to `out`.
void Workstation(const QString &directory, int number, int cycles, int out) {
    TTable table(QStringLiteral("Table1"));
    table.SetDatabaseName(directory);
    table.SetTableName(QStringLiteral("权限"));
    double slowest = 0;
    int errors = 0;
    try {
        SignInWhereNeeded(directory);
        table.Open();
    } catch (const Exception &) {
        errors = cycles;
    }
    for (int c = 0; c < cycles && errors < cycles; ++c) {
        QElapsedTimer timer;
        timer.start();
        try {
            table.Locate(Col::PermissionNo, QStringLiteral("P%1").arg(number, 7, 10, QChar('0')),
                         loCaseInsensitive);
            table.Edit();
            table.Fields(1).SetAsBoolean(c % 2 == 1);
            table.Fields(2).SetAsString(c % 2 == 0 ? QStringLiteral("True")
                                                   : QStringLiteral("False"));
            table.Post();
        } catch (const Exception &e) {
            if (errors++ == 0)
                std::fprintf(stderr, "workstation %d: %s\n", number, e.what());
            table.Cancel();
        }
        slowest = std::max(slowest, timer.nsecsElapsed() / 1e6);
    }
    std::printf("%.3f %d\n", slowest, errors);
    Q_UNUSED(out);
}

void EightWorkstations(const QString &directory, const char *prefix) {
    constexpr int kStations = 8;
    constexpr int kCycles = 1000;
    // Separate programs, as on eight desks: nothing of this process's connections is
    // shared with them.
    QList<QProcess *> stations;
    QElapsedTimer timer;
    timer.start();
    for (int p = 0; p < kStations; ++p) {
        auto *station = new QProcess;
        station->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        station->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--workstation"), directory, QString::number(p),
                        QString::number(kCycles)});
        stations << station;
    }
    double slowest = 0;
    int errors = 0;
    for (QProcess *station : std::as_const(stations)) {
        station->waitForFinished(-1);
        const QList<QByteArray> parts = station->readAllStandardOutput().trimmed().split(' ');
        slowest = std::max(slowest, parts.value(0).toDouble());
        errors += parts.size() > 1 ? parts[1].toInt() : kCycles;
        delete station;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    // Every row ends as its workstation's last cycle left it (an odd cycle: True, False);
    // a row that does not was lost or its last save failed.
    TTable check(QStringLiteral("Table1"));
    check.SetDatabaseName(directory);
    check.SetTableName(QStringLiteral("权限"));
    check.Open();
    int lost = 0;
    for (int p = 0; p < kStations; ++p) {
        check.Locate(Col::PermissionNo, QStringLiteral("P%1").arg(p, 7, 10, QChar('0')),
                     loCaseInsensitive);
        if (check.Fields(1).AsString() != "True" || check.Fields(2).AsString() != "False")
            ++lost;
    }
    const QByteArray name(prefix);
    Report((name + "_eight_cycles_per_s").constData(), kStations * kCycles / seconds, "1/s");
    Report((name + "_eight_slowest_cycle").constData(), slowest, "ms");
    Report((name + "_eight_errors").constData(), errors, "count");
    Report((name + "_eight_rows_lost").constData(), lost, "count");
}

// The same save where the server keeps no journal.
void UnrecordedSave() {
    QTemporaryDir server, desk;
    MakeServerTables(server.path(), QStringLiteral("bench_save"), 10, 1000);
    MakeDeskDirectory(server.path(), desk.path());
    DropServerJournal(server.path());
    SignInWhereNeeded(desk.path() + '/');
    Report("desk_save_unrecorded", SaveMs(desk.path() + '/'), "ms");
}

// The two save figures alone, on a data set of their own each.
void SaveFigures() {
    {
        QTemporaryDir server, desk;
        MakeServerTables(server.path(), QStringLiteral("bench_step"), 10, 1000);
        MakeDeskDirectory(server.path(), desk.path());
        SignInWhereNeeded(desk.path() + '/');
        Report("desk_save_recorded", SaveMs(desk.path() + '/'), "ms");
    }
    UnrecordedSave();
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--workstation")) {
        Workstation(args[2], args[3].toInt(), args[4].toInt(), 1);
        return 0;
    }
    if (BenchServerHost().isEmpty()) {
        std::fputs("bench_server: no server (RENSHI_TEST_PGHOST)\n", stderr);
        return 1;
    }
    // "desk": the same data set through the server's functions, as a workstation's role
    // reaches it, signed in first. With --locate, the lookups alone; with --saves, the
    // desk's save with and without the journal's record alone.
    const bool lookupsOnly = args.size() == 2 && args[1] == QLatin1String("--locate");
    const bool savesOnly = args.size() == 2 && args[1] == QLatin1String("--saves");
    if (savesOnly) {
        SaveFigures();
        return 0;
    }
    for (int rows : {10'000, 100'000, 1'000'000}) {
        QTemporaryDir files, server, desk;
        MakePersonnelTable(files.path(), rows);
        MakeServerTables(server.path(), QStringLiteral("bench_%1").arg(rows), rows, 1000);
        const QByteArray suffix = QByteArray::number(rows);
        Report(("files_locate_" + suffix).constData(), LocateMs(files.path() + '/', rows), "ms");
        Report(("server_locate_" + suffix).constData(), LocateMs(server.path() + '/', rows), "ms");
        MakeDeskDirectory(server.path(), desk.path());
        SignInWhereNeeded(desk.path() + '/');
        Report(("desk_locate_" + suffix).constData(), LocateMs(desk.path() + '/', rows), "ms");
    }
    if (lookupsOnly)
        return 0;
    {
        QTemporaryDir files, server, desk;
        MakePermissionTable(files.path(), 1000);
        MakeServerTables(server.path(), QStringLiteral("bench_step"), 10, 1000);
        Report("files_activation_step", ActivationMs(files.path() + '/'), "ms");
        Report("server_activation_step", ActivationMs(server.path() + '/'), "ms");
        EightWorkstations(files.path() + '/', "files");
        EightWorkstations(server.path() + '/', "server");
        MakeDeskDirectory(server.path(), desk.path());
        const QString deskDir = desk.path() + '/';
        Report("desk_signin",
               MedianMs(
                   7, [] {}, [&] { SignInWhereNeeded(deskDir); }),
               "ms");
        Report("desk_activation_step", ActivationMs(deskDir), "ms");
        Report("desk_save_recorded", SaveMs(deskDir), "ms");
        EightWorkstations(deskDir, "desk");
    }
    UnrecordedSave();
    return 0;
}
