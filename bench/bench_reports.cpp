// The printed reports into PDF files: one 人员登记表, 1,000 of them into one file, and a
// 人事花名册 of 10,000 people with the memory it takes.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "Measure.h"
#include "Paper.h"
#include "RegistrationForm.h"
#include "Roster.h"
#include "SavePdf.h"

using namespace reports;

namespace {

const QString Hanzi = QStringLiteral("生女工身大国家机关事业单位人事档案管理科室技术员工程师");

QString Text(int seed, int length) {
    QString text;
    for (int i = 0; i < length; ++i)
        text += Hanzi.at((seed * 7 + i * 3) % Hanzi.size());
    return text;
}

// A person as an office's file holds one: every box of the form filled.
PersonRecord Person(int i) {
    using namespace person;
    PersonRecord p;
    p.set(FileNo, QStringLiteral("B%1").arg(i, 6, 10, QChar(u'0')));
    p.set(Name, Text(i, 2 + i % 2));
    p.set(Sex, QString::number(1 + i % 2));
    p.set(BirthDate, QStringLiteral("19%1-0%2-15").arg(60 + i % 40).arg(1 + i % 9));
    p.set(Ethnicity, QStringLiteral("01"));
    p.set(NativePlace, QStringLiteral("110101"));
    p.set(BirthPlace, QStringLiteral("110101"));
    p.set(CitizenNumber, QStringLiteral("11010119%1031500%2").arg(60 + i % 40).arg(10 + i % 90));
    p.set(Political, QStringLiteral("01"));
    p.set(WorkStartDate, QStringLiteral("2001-07"));
    p.set(Health, QStringLiteral("1"));
    p.set(TitleOfTechPost, QStringLiteral("062"));
    p.set(CurrentPost, Text(i, 8));
    p.set(Department, QStringLiteral("%1").arg(i % 20, 2, 10, QChar(u'0')));
    p.set(Specialities, Text(i, 30));
    p.set(RewardsAndPenalties, Text(i, 120));
    p.set(Appraisals, Text(i, 40));
    p.education = {
        {personnel::FullTime, QStringLiteral("21"), QStringLiteral("4"), Text(i, 12), {}, {}}};
    for (int r = 0; r < 8; ++r)
        p.resume.append({QStringLiteral("2001-07"), QStringLiteral("2003-07"), Text(i + r, 20)});
    for (int r = 0; r < 4; ++r)
        p.family.append({QStringLiteral("父亲"), Text(i + r, 3), QStringLiteral("1950-01"),
                         QStringLiteral("01"), Text(i + r, 14)});
    return p;
}

QString Name(const QString &, const QString &code) {
    return QStringLiteral("名称") + code;
}

} // namespace

// With --markdown: the section of docs/benchmarks.md instead of result lines.
int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const bool markdown = app.arguments().contains(QStringLiteral("--markdown"));
    const auto report = [&](const char *name, double value, const char *unit) {
        if (!markdown)
            Report(name, value, unit);
    };
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.pdf"));
    const FormContext context{Name, QStringLiteral("操作员"), QDate(2026, 12, 18)};
    const PersonRecord one = Person(1);

    const double form = MedianMs(
        15, [] {},
        [&] {
            SavePdf(file, Paper().points(),
                    [&](Canvas &canvas) { return DrawRegistrationForm(canvas, one, context); });
        });
    report("registration_form_pdf", form, "ms");

    QVector<PersonRecord> thousand;
    for (int i = 0; i < 1000; ++i)
        thousand.append(Person(i));
    const double forms = OnceMs([&] {
        SavePdf(file, Paper().points(), [&](Canvas &canvas) {
            for (const PersonRecord &person : thousand)
                if (!DrawRegistrationForm(canvas, person, context))
                    return false;
            return true;
        });
    });
    report("registration_forms_1000_pdf", forms, "ms");
    thousand.clear();

    QVector<PersonRecord> people;
    for (int i = 0; i < 10000; ++i)
        people.append(Person(i));
    RosterOptions options;
    options.unit = QStringLiteral("某市工业局");
    options.date = QDate(2026, 12, 18);
    options.names = Name;
    options.columns = {person::FileNo,     person::Name,          person::Sex,
                       person::BirthDate,  person::CitizenNumber, person::Education,
                       person::CurrentPost};
    const long before = ResidentKib();
    const double roster = OnceMs([&] {
        SavePdf(file, options.paper.points(),
                [&](Canvas &canvas) { return DrawRoster(canvas, people, options); });
    });
    report("roster_10000_pdf", roster, "ms");
    // The peak of the whole process (the 10,000 records included), from the kernel.
    QFile status(QStringLiteral("/proc/self/status"));
    long peak = -1;
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').front().toLong();
    report("roster_10000_peak_memory", peak / 1024.0, "MiB");
    report("roster_10000_memory_before", before / 1024.0, "MiB");
    report("roster_10000_file", QFileInfo(file).size() / 1048576.0, "MiB");
    if (markdown) {
        std::printf("\n## Printed reports into PDF files\n\n"
                    "Drawn with cairo and pango (`bench/bench_reports`), every box of the forms "
                    "filled, 8 lines of 简历 and 4 family members each; peak memory is the "
                    "process's VmHWM after the roster, its 10,000 records included.\n\n"
                    "| what | measured | target | |\n|---|---|---|---|\n");
        const auto row = [](const char *what, double value, const char *unit, double target,
                            const char *targetText) {
            std::printf("| %s | %.0f %s | %s | %s |\n", what, value, unit, targetText,
                        value < target ? "met" : "not met");
        };
        row("one 人员登记表 (median of 15)", form, "ms", 200, "< 200 ms");
        row("1,000 人员登记表 into one PDF", forms, "ms", 60000, "< 60 s");
        row("人事花名册 of 10,000 people, 7 columns", roster, "ms", 10000, "< 10 s");
        row("peak memory of that roster", peak / 1024.0, "MiB", 200, "< 200 MB");
    }
    return 0;
}
