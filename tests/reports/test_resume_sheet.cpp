#include <QTemporaryDir>
#include <QtTest>

#include "Paper.h"
#include "ReportFixtures.h"
#include "ResumeSheet.h"
#include "SavePdf.h"

using namespace reports;

class ResumeSheetTest : public QObject {
    Q_OBJECT
private slots:
    // The person's name, 部门 and 现任职务 over their 简历; a 简历 longer than a sheet goes
    // on with the table's header repeated; a person with no 简历 still gets a sheet.
    void sheets_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("pages");
        QTest::newRow("none") << 0 << 1;
        QTest::newRow("two") << 2 << 1;
        QTest::newRow("more than a sheet") << 50 << 2;
    }
    void sheets() {
        QFETCH(int, lines);
        QFETCH(int, pages);
        PersonRecord person = SamplePerson();
        person.resume.clear();
        for (int i = 0; i < lines; ++i)
            person.resume.append({QStringLiteral("2000-01"), QStringLiteral("2001-01"),
                                  QStringLiteral("第%1工作单位技术员").arg(i)});
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("resume.pdf"));
        QCOMPARE(
            SavePdf(file, Paper().points(),
                    [&](Canvas &canvas) { return DrawResumeSheet(canvas, person, SampleNames()); }),
            QString());
        QCOMPARE(PdfPages(file), pages);
        for (int page = 1; page <= pages; ++page) {
            const QString text = Squeezed(PdfText(file, page));
            QVERIFY2(
                text.contains(QStringLiteral("姓名：王𠀀大部门：生产科现任职务：生产科副科长")),
                qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("起止年月单位及职务")));
        }
        const QString all = Squeezed(PdfText(file));
        for (int i = 0; i < lines; ++i)
            QVERIFY(all.contains(QStringLiteral("2000.01—2001.01第%1工作单位技术员").arg(i)));
    }
};

QTEST_MAIN(ResumeSheetTest)
#include "test_resume_sheet.moc"
