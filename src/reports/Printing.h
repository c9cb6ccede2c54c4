#pragma once

#include <QString>
#include <functional>

#include "Canvas.h"
#include "Paper.h"

class QPrinter;
class QWidget;

namespace reports {

// A report ready to print: its name, its paper and how its pages are drawn.
struct PrintJob {
    QString title; // the document's name in the printer's queue, "人事花名册"
    Paper paper;
    std::function<bool(Canvas &)> draw;
};

// Prints `job` on `printer` set to the job's paper. A printer that writes a PDF file gets
// the file drawn with cairo and pango, so that its text reads back as typed. Returns the
// reason it failed, or an empty text.
QString PrintTo(QPrinter &printer, const PrintJob &job);

enum class PrintOutcome { Printed, Cancelled, Failed };

// The print preview of `job` over `parent`; printing from it goes to the printer chosen
// there. Failed: `error` says why (and the caller shows it); Cancelled: closed unprinted.
PrintOutcome PrintWithPreview(QWidget *parent, const PrintJob &job, QString *error);

} // namespace reports
