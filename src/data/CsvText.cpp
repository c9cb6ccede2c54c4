#include "CsvText.h"

namespace {
// What a spreadsheet would start a formula with (or strips before one).
bool StartsLikeFormula(const QString &value) {
    if (value.isEmpty())
        return false;
    switch (value.front().unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
        return true;
    default:
        return false;
    }
}

// A text that starts with the mark before a formula-like one: marked once more, so that
// reading the mark off again gives it back as it was.
bool StartsLikeMarked(const QString &value) {
    return value.size() >= 2 && value.front() == u'\'' &&
           (StartsLikeFormula(value.mid(1)) || StartsLikeMarked(value.mid(1)));
}

bool NeedsQuotes(const QString &value) {
    for (const QChar c : value)
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    return false;
}
} // namespace

bool CsvNeedsMark(const QString &value) {
    return StartsLikeFormula(value) || StartsLikeMarked(value);
}

QString CsvUnmarked(const QString &field) {
    return CsvNeedsMark(field.mid(1)) && field.startsWith(u'\'') ? field.mid(1) : field;
}

QString CsvField(const QString &value) {
    QString field = CsvNeedsMark(value) ? QLatin1Char('\'') + value : value;
    if (!NeedsQuotes(field))
        return field;
    field.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + field + QLatin1Char('"');
}

QString CsvRecord(const QStringList &values) {
    QString record;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            record += QLatin1Char(',');
        record += CsvField(values[i]);
    }
    return record + QLatin1String("\r\n");
}
