#include "ImportLegacyWriter.h"

#include "EngineMessages.h"
#include "Errors.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>
#include <sqlite3.h>

namespace admin {

namespace {

QByteArray Quoted(const QString &name) {
    QByteArray utf8 = name.toUtf8();
    utf8.replace('"', "\"\"");
    return '"' + utf8 + '"';
}

QString TimeText(const QTime &time) {
    return time.toString(time.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
}

// A BCD value as REAL when the double gives back every digit, else as its exact text.
bool BcdFitsReal(const QString &text, double &value) {
    bool ok = false;
    value = text.toDouble(&ok);
    if (!ok)
        return false;
    const int dot = int(text.indexOf(QLatin1Char('.')));
    const int decimals = dot < 0 ? 0 : int(text.size()) - dot - 1;
    return QString::number(value, 'f', decimals) == text;
}

} // namespace

ImportWriter::ImportWriter(const QString &path, const ImportPlan &plan) : path_(path), plan_(plan) {
    // One thread alone uses this connection (the hashing threads never touch it): no
    // mutex around every call.
    Check(sqlite3_open_v2(QFile::encodeName(path).constData(), &db_,
                          SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOMUTEX,
                          nullptr));
    // A bigger page cache for the bulk insert (the tool's memory stays well under 100 MB).
    Check(sqlite3_exec(db_, "PRAGMA journal_mode=DELETE; PRAGMA cache_size=-32768; BEGIN", nullptr,
                       nullptr, nullptr));
    // The indexes the table layer made are dropped for the insert and made again, from
    // their own statements, at the commit: one sort instead of a million index updates.
    sqlite3_stmt *indexes = nullptr;
    Check(sqlite3_prepare_v2(db_,
                             "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND "
                             "sql IS NOT NULL",
                             -1, &indexes, nullptr));
    QByteArrayList dropped;
    while (sqlite3_step(indexes) == SQLITE_ROW) {
        dropped << QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(indexes, 0)));
        indexSql_ << QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(indexes, 1)));
    }
    sqlite3_finalize(indexes);
    for (const QByteArray &name : dropped)
        Check(sqlite3_exec(db_, ("DROP INDEX " + Quoted(QString::fromUtf8(name))).constData(),
                           nullptr, nullptr, nullptr));
    QByteArrayList names, marks;
    for (const ImportColumn &column : plan.columns) {
        names << Quoted(column.name);
        marks << "?";
    }
    const QByteArray sql = "INSERT INTO " + Quoted(plan.def.stem) + " (" + names.join(", ") +
                           ") VALUES (" + marks.join(", ") + ")";
    Check(sqlite3_prepare_v2(db_, sql.constData(), -1, &insert_, nullptr));
}

ImportWriter::~ImportWriter() {
    sqlite3_finalize(insert_);
    sqlite3_close_v2(db_); // an open transaction is rolled back
}

void ImportWriter::Check(int rc) {
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW)
        return;
    const int code = db_ ? sqlite3_extended_errcode(db_) : rc;
    throw ToolError(EngineMessage::ForResult(code, path_));
}

void ImportWriter::Insert(const QVector<QVariant> &values) {
    for (qsizetype i = 0; i < values.size(); ++i) {
        const int at = int(i) + 1;
        const QVariant &value = values[i];
        int rc = SQLITE_OK;
        if (value.isNull()) {
            rc = sqlite3_bind_null(insert_, at);
        } else {
            switch (value.typeId()) {
            case QMetaType::Bool:
                rc = sqlite3_bind_int(insert_, at, value.toBool() ? 1 : 0);
                break;
            case QMetaType::LongLong:
                rc = sqlite3_bind_int64(insert_, at, value.toLongLong());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(insert_, at, value.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = value.toByteArray();
                rc = sqlite3_bind_blob64(insert_, at, bytes.constData(),
                                         sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                QString text;
                double real = 0;
                if (value.typeId() == QMetaType::QDate) {
                    text = value.toDate().toString(Qt::ISODate);
                } else if (value.typeId() == QMetaType::QTime) {
                    text = TimeText(value.toTime());
                } else if (value.typeId() == QMetaType::QDateTime) {
                    const QDateTime stamp = value.toDateTime();
                    text = stamp.date().toString(Qt::ISODate) + QLatin1Char(' ') +
                           TimeText(stamp.time());
                } else {
                    text = value.toString();
                    if (plan_.columns[i].oldType == legacy::FieldType::Bcd &&
                        BcdFitsReal(text, real)) {
                        rc = sqlite3_bind_double(insert_, at, real);
                        break;
                    }
                }
                const QByteArray utf8 = text.toUtf8();
                rc = sqlite3_bind_text64(insert_, at, utf8.constData(), sqlite3_uint64(utf8.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
            }
            }
        }
        Check(rc);
    }
    Check(sqlite3_step(insert_));
    sqlite3_reset(insert_);
    sqlite3_clear_bindings(insert_);
}

void ImportWriter::Commit() {
    for (const QByteArray &sql : indexSql_)
        Check(sqlite3_exec(db_, sql.constData(), nullptr, nullptr, nullptr));
    Check(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr));
    sqlite3_finalize(insert_);
    insert_ = nullptr;
}

QVector<CaseTwin> ImportWriter::CaseTwins(const QString &column) {
    // Served by the column's NOCASE index: one pass in index order, whatever the size.
    const QByteArray name = Quoted(column), table = Quoted(plan_.def.stem);
    const QByteArray sql = "SELECT b.rowid, b." + name + ", d.first FROM (SELECT " + name +
                           " COLLATE NOCASE AS k, min(rowid) AS first FROM " + table + " WHERE " +
                           name + " <> '' GROUP BY k HAVING count(*) > 1) d JOIN " + table +
                           " b ON b." + name + " = d.k COLLATE NOCASE AND b.rowid > d.first" +
                           " ORDER BY b.rowid";
    sqlite3_stmt *query = nullptr;
    Check(sqlite3_prepare_v2(db_, sql.constData(), -1, &query, nullptr));
    QVector<CaseTwin> twins;
    int rc;
    while ((rc = sqlite3_step(query)) == SQLITE_ROW) {
        twins.append(
            {sqlite3_column_int64(query, 0),
             QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(query, 1))),
             sqlite3_column_int64(query, 2)});
    }
    sqlite3_finalize(query);
    Check(rc);
    return twins;
}

} // namespace admin
