#pragma once

// A directory of the earlier system, written with pxlib: the three tables under their
// names, with GBK text and clear-text passwords, and companions beside them.

#include "PxWriter.h"

#include <QString>

struct OldOperator {
    QString jobNo, password, name, levelNo, levelName;
};

// 人员.db (with a further column 入职, a date), 身份.db, 权限.db, plus 人员.PX and
// PDOXUSRS.NET as an installation has them. Returns false when pxlib refused.
bool WriteOldTables(const QString &directory, const QVector<OldOperator> &operators);

// Same, with the personnel table's columns given (for the refusals and the kept columns;
// `memoFile`: with its memo file 人员.MB beside it, for memo and BLOB columns).
bool WriteOldPersonnel(const QString &directory, const QVector<PxColumn> &columns,
                       const QVector<QVector<PxCell>> &rows, bool memoFile = false);
