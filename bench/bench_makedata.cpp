// Writes the data set for the GUI benchmarks: a personnel table of ROWS operators, a
// permission table of PERMISSION_ROWS rows, and a small identity table.
//   bench_makedata DIR ROWS PERMISSION_ROWS
#include "BenchData.h"
#include "Schema.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_makedata DIR ROWS PERMISSION_ROWS\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    MakePersonnelTable(dir, QByteArray(argv[2]).toInt());
    MakePermissionTable(dir, QByteArray(argv[3]).toInt());
    CreateTableFile(dir, IdentityTable());
    return 0;
}
