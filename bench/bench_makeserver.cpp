// Writes the data set of bench_makedata on the bench server instead of table files: the
// directory gets a service file naming schema SCHEMA (default "bench_gui"), where the
// three tables are made with ROWS operators and PERMISSION_ROWS permission rows.
//   bench_makeserver DIR ROWS PERMISSION_ROWS [SCHEMA]
// With --desk, makes DESK_DIR a desk's directory on the data set of DIR instead (the
// tables handed to the server's functions; see MakeDeskDirectory):
//   bench_makeserver --desk DIR DESK_DIR
#include "BenchServerData.h"
#include "Exceptions.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--desk") {
        try {
            MakeDeskDirectory(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        } catch (const Exception &e) {
            std::fprintf(stderr, "bench_makeserver: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: bench_makeserver DIR ROWS PERMISSION_ROWS [SCHEMA]\n");
        return 2;
    }
    if (BenchServerHost().isEmpty()) {
        std::fputs("bench_makeserver: no server (RENSHI_TEST_PGHOST)\n", stderr);
        return 1;
    }
    try {
        MakeServerTables(QString::fromLocal8Bit(argv[1]),
                         argc == 5 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("bench_gui"),
                         QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt());
    } catch (const Exception &e) {
        std::fprintf(stderr, "bench_makeserver: %s\n", e.what());
        return 1;
    }
    return 0;
}
