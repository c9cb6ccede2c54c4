#pragma once

#include <QDate>
#include <QString>
#include <QVector>

#include "Canvas.h"
#include "PersonText.h"
#include "PersonnelSchema.h"

namespace reports {

// What a printed form says besides the person.
struct FormContext {
    CodeNames names;  // codes to their names; none: codes print as they are
    QString filledBy; // 填表人: the operator signed in
    QDate date;       // 填表日期, and the day 岁 is counted to
};

// 人员登记表: one person's form on A4, each sheet started with canvas.newPage(): the first
// sheet, as many continuation sheets as 简历 needs, and the second sheet. False when the
// device failed.
bool DrawRegistrationForm(Canvas &canvas, const PersonRecord &person, const FormContext &context);

// The note a photo that no longer decodes leaves in its box.
inline const QString UnreadablePhotoNote = QStringLiteral("照片无法读取");

} // namespace reports
