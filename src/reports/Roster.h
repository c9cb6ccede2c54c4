#pragma once

#include <QDate>
#include <QString>
#include <QVector>

#include "Canvas.h"
#include "Paper.h"
#include "PersonText.h"
#include "PersonnelSchema.h"

namespace reports {

struct RosterOptions {
    QString title = QStringLiteral("人事花名册");
    QString unit;                    // 单位
    QDate date;                      // 制表日期
    QVector<person::Column> columns; // in the order printed, after 序号
    bool fullCitizenNumbers = false; // 公民身份号码 in full; else masked
    Paper paper;
    CodeNames names;
};

// 人事花名册: `people` in the order given (sorted by the caller), grouped by 部门 (in the
// order of its codes) with a subtotal under each group and the total at the end; the
// column headers on every page, "第 N 页 共 M 页" under each. Columns are as wide as their
// widest value where the paper allows; narrower, their texts shrink. False when the device
// failed.
bool DrawRoster(Canvas &canvas, const QVector<PersonRecord> &people, const RosterOptions &options);

} // namespace reports
