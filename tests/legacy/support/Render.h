#pragma once

#include <QString>
#include <QVariant>

// One text per decoded value, naming its kind, so that a case's expectation shows both
// the value and the type it came out as: "null", "int:-2", "real:-54", "bool:true",
// "text:张三", "date:2000-01-01", "time:12:34:56.000", "stamp:2000-01-01T12:00:00.000",
// "bcd:-12.34" (exact decimal text), "bytes:0102".
QString Render(const QVariant &value, bool bcd = false);
