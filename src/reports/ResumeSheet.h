#pragma once

#include "Canvas.h"
#include "PersonText.h"
#include "PersonnelSchema.h"

namespace reports {

// 人员简历表: the person's 简历 under their name, 部门 and 现任职务, on A4 sheets started with
// canvas.newPage(), the table's header repeated on each. False when the device failed.
bool DrawResumeSheet(Canvas &canvas, const PersonRecord &person, const CodeNames &names);

} // namespace reports
