#include "NewTableFiles.h"

#include "SqlText.h"
#include "SqliteConnection.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTime>
#include <sqlite3.h>

namespace {

QString TimeText(const QTime &time) {
    return time.toString(time.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
}

} // namespace

// One new file being loaded, through a connection of its own with the settings every
// table file gets. One thread alone uses it (an import's hashing threads never touch it).
class NewTableFiles::File {
public:
    File(const QString &path, const TableDef &def, int cacheKib);
    void Insert(const RowStore::Values &values);
    void Finish();
    QVector<CaseTwin> CaseTwins(const QString &column);

private:
    void Check(int rc) {
        if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
            connection_.Fail(rc);
    }
    int Bind(int at, const QVariant &value);

    SqliteConnection connection_;
    QByteArray table_;          // quoted
    sqlite3_stmt *insert_ = {}; // kept by the connection, finalized when it closes
    QByteArrayList indexSql_;   // made again at Finish
};

NewTableFiles::File::File(const QString &path, const TableDef &def, int cacheKib)
    : table_(QuotedIdentifier(def.stem)) {
    connection_.Open(path, false);
    // A bigger page cache for the bulk insert (an import of a million rows stays well
    // under 100 MB).
    connection_.Execute(("PRAGMA journal_mode=DELETE; PRAGMA cache_size=-" +
                         QByteArray::number(cacheKib) + "; BEGIN")
                            .constData());
    // The indexes the new file was made with are dropped for the insert and made again,
    // from their own statements, at Finish: one sort instead of an update per row.
    QByteArrayList dropped;
    {
        StatementUse indexes(connection_, "SELECT name, sql FROM sqlite_master WHERE type = "
                                          "'index' AND sql IS NOT NULL");
        while (indexes.Step()) {
            dropped << QByteArray(
                reinterpret_cast<const char *>(sqlite3_column_text(indexes.Get(), 0)));
            indexSql_ << QByteArray(
                reinterpret_cast<const char *>(sqlite3_column_text(indexes.Get(), 1)));
        }
    }
    for (const QByteArray &name : std::as_const(dropped))
        connection_.Execute(
            ("DROP INDEX " + QuotedIdentifier(QString::fromUtf8(name))).constData());
    QByteArrayList names, marks;
    for (const ColumnDef &column : def.columns) {
        names << QuotedIdentifier(column.name);
        marks << "?";
    }
    insert_ = connection_.Cached("INSERT INTO " + table_ + " (" + names.join(", ") + ") VALUES (" +
                                 marks.join(", ") + ")");
}

int NewTableFiles::File::Bind(int at, const QVariant &value) {
    if (value.isNull())
        return sqlite3_bind_null(insert_, at);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return sqlite3_bind_int(insert_, at, value.toBool() ? 1 : 0);
    case QMetaType::LongLong:
    case QMetaType::Int:
        return sqlite3_bind_int64(insert_, at, value.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(insert_, at, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob64(insert_, at, bytes.constData(), sqlite3_uint64(bytes.size()),
                                   SQLITE_TRANSIENT);
    }
    default:
        break;
    }
    QString text;
    if (value.typeId() == QMetaType::QDate) {
        text = value.toDate().toString(Qt::ISODate);
    } else if (value.typeId() == QMetaType::QTime) {
        text = TimeText(value.toTime());
    } else if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime stamp = value.toDateTime();
        text = stamp.date().toString(Qt::ISODate) + QLatin1Char(' ') + TimeText(stamp.time());
    } else {
        text = value.toString();
    }
    const QByteArray utf8 = text.toUtf8();
    return sqlite3_bind_text64(insert_, at, utf8.constData(), sqlite3_uint64(utf8.size()),
                               SQLITE_TRANSIENT, SQLITE_UTF8);
}

void NewTableFiles::File::Insert(const RowStore::Values &values) {
    for (qsizetype i = 0; i < values.size(); ++i)
        Check(Bind(int(i) + 1, values[i]));
    Check(sqlite3_step(insert_));
    sqlite3_reset(insert_);
    sqlite3_clear_bindings(insert_);
}

void NewTableFiles::File::Finish() {
    for (const QByteArray &sql : std::as_const(indexSql_))
        connection_.Execute(sql.constData());
    connection_.Execute("COMMIT");
}

QVector<CaseTwin> NewTableFiles::File::CaseTwins(const QString &column) {
    // Served by the column's NOCASE index: one pass in index order, whatever the size.
    const QByteArray name = QuotedIdentifier(column);
    const QByteArray sql = "SELECT b.rowid, b." + name + ", d.first FROM (SELECT " + name +
                           " COLLATE NOCASE AS k, min(rowid) AS first FROM " + table_ + " WHERE " +
                           name + " <> '' GROUP BY k HAVING count(*) > 1) d JOIN " + table_ +
                           " b ON b." + name + " = d.k COLLATE NOCASE AND b.rowid > d.first" +
                           " ORDER BY b.rowid";
    StatementUse query(connection_, sql);
    QVector<CaseTwin> twins;
    while (query.Step()) {
        sqlite3_stmt *row = query.Get();
        twins.append(
            {sqlite3_column_int64(row, 0),
             QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(row, 1))),
             sqlite3_column_int64(row, 2)});
    }
    return twins;
}

NewTableFiles::NewTableFiles(const QString &directory, int cacheKib)
    : directory_(directory), cacheKib_(cacheKib) {}

NewTableFiles::~NewTableFiles() {
    file_.reset(); // an open transaction is rolled back
    if (!committed_) {
        for (const QString &path : std::as_const(made_))
            QFile::remove(path);
    }
}

void NewTableFiles::StartTable(const TableDef &def) {
    file_.reset();
    const QString path = QDir(directory_).filePath(def.FileName());
    CreateTableFile(directory_, def);
    made_ << path;
    file_ = std::make_unique<File>(path, def, cacheKib_);
}

void NewTableFiles::Insert(const RowStore::Values &values) {
    file_->Insert(values);
}

void NewTableFiles::FinishTable() {
    file_->Finish();
}

void NewTableFiles::Commit() {
    file_.reset();
    committed_ = true;
}

QVector<CaseTwin> NewTableFiles::CaseTwins(const QString &column) {
    return file_->CaseTwins(column);
}
