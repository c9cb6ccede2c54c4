#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "Printing.h"
#include "RegistrationForm.h"
#include "ReportFixtures.h"
#include "ReportJobs.h"
#include "SavePdf.h"

using namespace reports;

namespace {

PrintJob FormJob() {
    return {QStringLiteral("人员登记表"), Paper(), [](Canvas &canvas) {
                return DrawRegistrationForm(
                    canvas, SamplePerson(),
                    {SampleNames(), QStringLiteral("张三"), QDate(2026, 12, 18)});
            }};
}

} // namespace

class PrintingTest : public QObject {
    Q_OBJECT
private slots:
    // Qt's own PDF output maps some glyphs to radicals: a printer told to write a PDF file
    // gets the file drawn the way whose text reads back.
    void printerToPdfFileReadsBack() {
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
        QCOMPARE(PrintTo(printer, FormJob()), QString());
        QCOMPARE(PdfPages(printer.outputFileName()), 2);
        const QString text = Squeezed(PdfText(printer.outputFileName(), 1));
        QVERIFY2(text.contains(QStringLiteral("生产科副科长")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("身体好，熟悉工艺")));
    }

    // A file that cannot be written: the message names it.
    void printerToUnwritableFile() {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QStringLiteral("/nonexistent-folder/printed.pdf"));
        const QString error = PrintTo(printer, FormJob());
        QVERIFY2(error.contains(QStringLiteral("/nonexistent-folder/printed.pdf")),
                 qPrintable(error));
    }

    // A drawing stopped by its device (a printer failing half way) is reported, not
    // taken for printed.
    void failedDrawingIsReported() {
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("half.pdf")));
        PrintJob job = FormJob();
        job.draw = [](Canvas &canvas) { return canvas.newPage() && false; };
        QVERIFY(!PrintTo(printer, job).isEmpty());
        QVERIFY(!QFile::exists(printer.outputFileName()));
    }

    // The preview draws the form's two sheets through the printer's painter; closing it
    // is a cancel, not a print.
    void previewShowsEverySheet() {
        int pages = -1;
        QTimer::singleShot(0, [&] {
            for (QWidget *window : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<QPrintPreviewDialog *>(window)) {
                    if (auto *preview = dialog->findChild<QPrintPreviewWidget *>())
                        pages = preview->pageCount();
                    dialog->reject();
                }
        });
        QString error;
        QCOMPARE(PrintWithPreview(nullptr, FormJob(), &error), PrintOutcome::Cancelled);
        QCOMPARE(error, QString());
        QCOMPARE(pages, 2);
    }

    // Each report by its name, into one file: one form or sheet each, the roster on
    // its own paper.
    void reportsByName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("size");
        QTest::newRow("forms") << QStringLiteral("人员登记表") << 4
                               << QStringLiteral("595.28 x 841.89");
        QTest::newRow("resumes") << QStringLiteral("人员简历表") << 2
                                 << QStringLiteral("595.28 x 841.89");
        QTest::newRow("roster") << QStringLiteral("人事花名册") << 1
                                << QStringLiteral("1190.55 x 841.89");
    }
    void reportsByName() {
        QFETCH(QString, name);
        QFETCH(int, pages);
        QFETCH(QString, size);
        const std::optional<PeopleReport> report = PeopleReportNamed(name);
        QVERIFY(report);
        QCOMPARE(PeopleReportName(*report), name);
        const QVector<PersonRecord> people = {SamplePerson(), SamplePerson()};
        ReportInputs inputs;
        inputs.form = {SampleNames(), QStringLiteral("张三"), QDate(2026, 12, 18)};
        inputs.roster.columns = {person::Name, person::Sex};
        inputs.roster.paper = {PaperSize::A3, Orientation::Landscape};
        const PrintJob job = PeopleReportJob(*report, people, inputs);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("report.pdf"));
        QCOMPARE(SavePdf(file, job.paper.points(), job.draw), QString());
        QCOMPARE(PdfPages(file), pages);
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {file});
        info.waitForFinished();
        QVERIFY(QString::fromUtf8(info.readAllStandardOutput()).contains(size));
        QVERIFY(!PeopleReportNamed(QStringLiteral("人事信息统计")));
    }
};

QTEST_MAIN(PrintingTest)
#include "test_printing.moc"
