// Spreadsheets in and out at the sizes an office reaches: 1,000,000 people exported to
// .xlsx, 100,000 read back and checked as an import checks them, and the same file read by
// openpyxl in its read-only mode (Debian's python3-openpyxl) in the same run. Each phase
// runs in a child of its own, which prints its own peak memory (ru_maxrss) as it ends.
//   bench_sheets [FOLDER]       (the files are written there; a temporary folder otherwise)
#include "Measure.h"
#include "PeopleFileCheck.h"
#include "PersonnelSchema.h"
#include "SheetError.h"
#include "XlsxReader.h"
#include "XlsxWriter.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/resource.h>

namespace {

QStringList Person(int n) {
    QStringList values(person::ColumnCount);
    values[person::FileNo] = QStringLiteral("P%1").arg(n, 7, 10, QChar(u'0'));
    values[person::Name] = QStringLiteral("曾小丹%1").arg(n % 1000);
    values[person::Sex] = n % 2 ? QStringLiteral("1") : QStringLiteral("2");
    values[person::BirthDate] =
        QStringLiteral("19%1-0%2-1%3").arg(60 + n % 40).arg(1 + n % 9).arg(n % 10);
    values[person::Ethnicity] = QStringLiteral("01");
    values[person::CurrentPost] = QStringLiteral("科员");
    values[person::Department] = QStringLiteral("%1").arg(n % 50);
    values[person::Phone] = QStringLiteral("1380013%1").arg(n % 10000, 4, 10, QChar(u'0'));
    values[person::SchoolAndMajor] = QStringLiteral("某某大学计算机科学与技术专业");
    values[person::Remarks] = QStringLiteral("无");
    return values;
}

void PrintPeak() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    std::printf(" peak_kib %ld\n", usage.ru_maxrss);
}

QStringList Header() {
    QStringList names;
    for (const PersonColumn &column : PersonColumns())
        names << column.name;
    return names;
}

int Export(const QString &path, int people) {
    XlsxWriter writer(path);
    const int sheet = writer.addSheet(personnel::PeopleTable, Header());
    for (int n = 0; n < people; ++n)
        writer.addRow(sheet, Person(n));
    writer.finish();
    std::printf("people %d", people);
    PrintPeak();
    return 0;
}

int Read(const QString &path) {
    XlsxReader reader(path);
    reader.openSheet(0);
    QVector<SheetCell> row;
    qint64 cells = 0;
    while (reader.nextRow(row))
        cells += row.size();
    std::printf("cells %lld", cells);
    PrintPeak();
    return 0;
}

int Check(const QString &path) {
    XlsxReader reader(path);
    const ImportPlan plan =
        CheckPeopleFile(reader, {}, {}, [](const QString &) { return std::nullopt; });
    std::printf("people %lld problems %lld", qint64(plan.added.size()),
                qint64(plan.problems.size()));
    PrintPeak();
    return 0;
}

// Runs this program (or openpyxl) on one phase; reports its time and what it printed.
void Phase(const char *name, const QString &program, const QStringList &arguments) {
    QElapsedTimer timer;
    timer.start();
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, arguments);
    child.waitForFinished(-1);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const QList<QByteArray> words = child.readAllStandardOutput().simplified().split(' ');
    std::printf("# %s:", name);
    for (const QByteArray &word : words)
        std::printf(" %s", word.constData());
    std::printf("\n");
    Report((QByteArray(name) + "_s").constData(), seconds, "s");
    const qsizetype peak = words.indexOf("peak_kib");
    if (peak >= 0 && peak + 1 < words.size())
        Report((QByteArray(name) + "_peak_mib").constData(), words[peak + 1].toDouble() / 1024,
               "MiB");
}

const char *kOpenpyxl = R"(
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1], read_only=True)
cells = 0
for row in book.worksheets[0].iter_rows(values_only=True):
    cells += sum(1 for v in row if v is not None)
import resource
print("cells", cells, "peak_kib", resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
)";

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() == 4 && args[1] == u"export")
            return Export(args[2], args[3].toInt());
        if (args.size() == 3 && args[1] == u"read")
            return Read(args[2]);
        if (args.size() == 3 && args[1] == u"check")
            return Check(args[2]);
    } catch (const SheetError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    QTemporaryDir temporary;
    const QString folder = args.size() > 1 ? args[1] : temporary.path();
    const QString million = folder + QStringLiteral("/million.xlsx");
    const QString hundred = folder + QStringLiteral("/hundred.xlsx");
    const QString self = app.applicationFilePath();
    Phase("export_100000", self, {"export", hundred, "100000"});
    Phase("read_100000_renshi", self, {"read", hundred});
    Phase("check_100000_renshi", self, {"check", hundred});
    Phase("read_100000_openpyxl", "/usr/bin/python3", {"-c", kOpenpyxl, hundred});
    Phase("export_1000000", self, {"export", million, "1000000"});
    return 0;
}
