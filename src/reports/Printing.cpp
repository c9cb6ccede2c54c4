#include "Printing.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "PainterCanvas.h"
#include "SavePdf.h"

namespace reports {
namespace {

void SetPaper(QPrinter &printer, const Paper &paper) {
    printer.setPageSize(QPageSize(paper.size == PaperSize::A3 ? QPageSize::A3 : QPageSize::A4));
    printer.setPageOrientation(paper.orientation == Orientation::Landscape ? QPageLayout::Landscape
                                                                           : QPageLayout::Portrait);
    printer.setFullPage(true);
}

} // namespace

QString PrintTo(QPrinter &printer, const PrintJob &job) {
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return SavePdf(printer.outputFileName(), job.paper.points(), job.draw);
    SetPaper(printer, job.paper);
    printer.setDocName(job.title);
    QPainter painter;
    if (!painter.begin(&printer))
        return QStringLiteral("无法开始打印：打印机“%1”不可用。").arg(printer.printerName());
    painter.setRenderHint(QPainter::Antialiasing);
    PainterCanvas canvas = PainterCanvas::forPrinter(painter, printer);
    const bool drawn = job.draw(canvas);
    painter.end();
    if (printer.printerState() == QPrinter::Aborted)
        return QStringLiteral("打印已取消。");
    if (!drawn || printer.printerState() == QPrinter::Error)
        return QStringLiteral("打印失败：打印机“%1”出错，请检查打印机后重试。")
            .arg(printer.printerName());
    return {};
}

PrintOutcome PrintWithPreview(QWidget *parent, const PrintJob &job, QString *error) {
    QPrinter printer(QPrinter::HighResolution);
    SetPaper(printer, job.paper);
    printer.setDocName(job.title);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("printPreview"));
    dialog.setWindowTitle(QStringLiteral("打印预览 - %1").arg(job.title));
    QString failure;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter *target) {
        const QString why = PrintTo(*target, job);
        if (!why.isEmpty())
            failure = why;
    });
    const bool printed = dialog.exec() == QDialog::Accepted;
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return PrintOutcome::Failed;
    }
    return printed ? PrintOutcome::Printed : PrintOutcome::Cancelled;
}

} // namespace reports
