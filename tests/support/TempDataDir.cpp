#include "TempDataDir.h"

#include "DataDirectory.h"
#include "Password.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>
#include <stdexcept>

namespace {

[[noreturn]] void Fail(const QString &what) {
    throw std::runtime_error(what.toStdString());
}

// One connection for one helper call; closed on every path.
class Connection {
public:
    explicit Connection(const QString &path) {
        if (!QFile::exists(path))
            Fail(QStringLiteral("no table file %1").arg(path));
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK)
            Fail(Error(QStringLiteral("open %1").arg(path)));
        sqlite3_busy_timeout(db_, 3000);
    }
    ~Connection() { sqlite3_close(db_); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    QVector<QVariantList> Run(const QString &sql, const QVariantList &values) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
            Fail(Error(sql));
        for (int i = 0; i < values.size(); ++i)
            Bind(statement, i + 1, values[i]);
        QVector<QVariantList> rows;
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            QVariantList row;
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                row << Value(statement, c);
            rows << row;
        }
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE)
            Fail(Error(sql));
        return rows;
    }

private:
    QString Error(const QString &what) const {
        return what + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db_));
    }

    static void Bind(sqlite3_stmt *statement, int position, const QVariant &value) {
        if (value.isNull()) {
            sqlite3_bind_null(statement, position);
        } else if (value.typeId() == QMetaType::Bool || value.typeId() == QMetaType::Int ||
                   value.typeId() == QMetaType::LongLong) {
            sqlite3_bind_int64(statement, position, value.toLongLong());
        } else {
            const QByteArray text = value.toString().toUtf8();
            sqlite3_bind_text(statement, position, text.constData(), int(text.size()),
                              SQLITE_TRANSIENT);
        }
    }

    static QVariant Value(sqlite3_stmt *statement, int column) {
        switch (sqlite3_column_type(statement, column)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(statement, column)));
        default:
            return QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(statement, column)));
        }
    }

    sqlite3 *db_ = nullptr;
};

QString Quoted(const QString &name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

} // namespace

TempDataDir::TempDataDir() {
    if (!dir_.isValid())
        Fail(QStringLiteral("no temporary directory: %1").arg(dir_.errorString()));
    for (const TableDef &table : AllTables())
        CreateTableFile(Path(), table);
    SetDataDirectoryForTesting(Path());
}

TempDataDir::~TempDataDir() {
    SetDataDirectoryForTesting(QString());
}

QString TempDataDir::Path() const {
    return QDir(dir_.path()).absolutePath() + QLatin1Char('/');
}

QString TempDataDir::FilePath(const QString &fileName) const {
    return Path() + fileName;
}

void TempDataDir::AddOperator(const QString &jobNo, const QString &password, const QString &name,
                              const QString &levelNo, const QString &levelName) {
    AddOperatorStored(jobNo, password.isEmpty() ? QString() : HashPassword(password), name, levelNo,
                      levelName);
}

void TempDataDir::AddOperatorStored(const QString &jobNo, const QString &storedPassword,
                                    const QString &name, const QString &levelNo,
                                    const QString &levelName) {
    const QStringList columns{Col::JobNo, Col::Password, Col::Name, Col::LevelNo, Col::LevelName};
    QStringList quoted;
    for (const QString &column : columns)
        quoted << Quoted(column);
    const TableDef &table = PersonnelTable();
    // An empty password is stored as the empty text, as the admin tool does.
    Exec(table.FileName(),
         QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?, ?, ?, ?)")
             .arg(Quoted(table.stem), quoted.join(QStringLiteral(", "))),
         {jobNo, storedPassword.isNull() ? QString(QLatin1String("")) : storedPassword, name,
          levelNo, levelName});
}

void TempDataDir::AddIdentity(const QString &number, const QString &name) {
    const TableDef &table = IdentityTable();
    QVariantList values{number};
    if (table.columns.size() > 1)
        values << name;
    InsertRow(table, values);
}

void TempDataDir::AddPermission(const QString &number, const QStringList &flags) {
    QVariantList values{number};
    for (const QString &flag : flags) {
        if (flag == QLatin1String("True"))
            values << true;
        else if (flag == QLatin1String("False"))
            values << false;
        else if (flag.isEmpty())
            values << QVariant();
        else
            Fail(QStringLiteral("a flag is \"True\", \"False\" or \"\", not \"%1\"").arg(flag));
    }
    InsertRow(PermissionTable(), values);
}

void TempDataDir::InsertRow(const TableDef &table, const QVariantList &values) {
    if (values.size() > table.columns.size())
        Fail(QStringLiteral("%1 values for %2 columns of %3")
                 .arg(values.size())
                 .arg(table.columns.size())
                 .arg(table.stem));
    QStringList columns, marks;
    for (int i = 0; i < values.size(); ++i) {
        columns << Quoted(table.columns[i].name);
        marks << QStringLiteral("?");
    }
    Exec(table.FileName(),
         QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
             .arg(Quoted(table.stem), columns.join(QStringLiteral(", ")),
                  marks.join(QStringLiteral(", "))),
         values);
}

void TempDataDir::Exec(const QString &fileName, const QString &sql, const QVariantList &values) {
    Connection(FilePath(fileName)).Run(sql, values);
}

QVector<QVariantList> TempDataDir::Rows(const TableDef &table, const QString &sql,
                                        const QVariantList &values) const {
    const QString query =
        sql.isEmpty() ? QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(Quoted(table.stem))
                      : sql;
    return Connection(FilePath(table.FileName())).Run(query, values);
}

void TempDataDir::RemoveTable(const TableDef &table) {
    const QString path = FilePath(table.FileName());
    if (QFile::exists(path) && !QFile::remove(path))
        Fail(QStringLiteral("cannot remove %1").arg(path));
}

void TempDataDir::WriteFile(const QString &fileName, const QByteArray &bytes) {
    QFile file(FilePath(fileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        Fail(QStringLiteral("cannot write %1").arg(file.fileName()));
}
