#pragma once

#include <QString>
#include <QStringList>

#include "PersonText.h"
#include "PersonnelSchema.h"

// What poppler reads back from a PDF: its text (one page, or all with page 0), its pages.
QString PdfText(const QString &path, int page = 0);
int PdfPages(const QString &path);
// The text with every white space removed, for comparing what lines broke apart.
QString Squeezed(QString text);

// A small dictionary: each code's name is known.
reports::CodeNames SampleNames();
// A person whose values use the characters whose text layers go astray (生 女 工 身 大)
// and a name with a character outside the BMP.
PersonRecord SamplePerson();
