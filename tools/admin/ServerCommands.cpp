// The commands for a data directory that names a database server: server-init creates
// the schema and the three tables there; migrate-to-server copies the directory's table
// files into them and puts the files aside.

#include "Commands.h"
#include "Errors.h"
#include "Exceptions.h"
#include "RowStore.h"
#include "Schema.h"
#include "SqlText.h"
#include "postgres/PgConnection.h"
#include "postgres/ServerSchema.h"
#include "postgres/TableStore.h"
#include "sqlite/TableStore.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace admin {

namespace {

QString ServiceFileOf(const QString &directory) {
    const QString path = directory + kServerFileName;
    if (!QFileInfo::exists(path))
        throw ToolError(
            QStringLiteral("%1 中没有服务文件 %2；请先按 README 的“多台工作站”一节写好它")
                .arg(directory, kServerFileName));
    return path;
}

void Connect(PgConnection &connection, const QString &directory) {
    try {
        connection.Open(ServiceFileOf(directory));
    } catch (const Exception &e) {
        throw ToolError(e.Message());
    }
}

// The schema the tables are in: the first of the connection's search path.
QString SchemaOf(PgConnection &connection) {
    const PgResult result = connection.Exec(
        "SELECT trim(both '\"' from split_part(current_setting('search_path'), ',', 1))");
    const QString schema = result.Text(0, 0).trimmed();
    return schema.isEmpty() ? postgres::DefaultSchema() : schema;
}

QStringList ExistingTables(PgConnection &connection, const QString &schema) {
    QStringList names;
    for (const TableDef &def : AllTables())
        names << def.stem;
    names << postgres::kWriteCountTable;
    QStringList existing;
    for (const QString &name : std::as_const(names)) {
        const PgResult found = connection.Exec(
            "SELECT to_regclass(quote_ident($1) || '.' || quote_ident($2)) IS NOT NULL",
            {schema, name});
        if (found.Text(0, 0) == QLatin1String("t"))
            existing << name;
    }
    return existing;
}

} // namespace

void RunServerInit(const Arguments &args) {
    const QString directory = TargetDirectory(args, false);
    const QString role =
        args.positional.isEmpty() ? QStringLiteral("renshi_workstation") : args.positional.first();
    PgConnection connection;
    Connect(connection, directory);
    try {
        const QString schema = SchemaOf(connection);
        const QStringList existing = ExistingTables(connection, schema);
        if (!existing.isEmpty())
            throw ToolError(
                QStringLiteral("%1的模式 %2 中已有 %3；server-init 不覆盖已有的表，"
                               "什么也没有建")
                    .arg(connection.Server().Shown(), schema, existing.join(QStringLiteral("、"))));
        QByteArrayList statements = postgres::SchemaStatements(schema);
        statements.first() = "CREATE SCHEMA IF NOT EXISTS " + QuotedIdentifier(schema);
        connection.Exec("BEGIN");
        try {
            for (const QByteArray &statement : std::as_const(statements))
                connection.Exec(statement);
            connection.Exec("COMMIT");
        } catch (...) {
            connection.ExecQuietly("ROLLBACK");
            throw;
        }
        Say(QStringLiteral("已在%1的模式 %2 中建好 人员、身份、权限")
                .arg(connection.Server().Shown(), schema));
        Say(QStringLiteral("工作站的角色 %1 需要的权限（读写行，别无其他）：").arg(role));
        for (const QString &grant : postgres::GrantStatements(schema, role))
            Say(QStringLiteral("  ") + grant);
    } catch (const EDatabaseError &e) {
        throw ToolError(e.Message());
    }
}

void RunMigrateToServer(const Arguments &args) {
    const QString directory = TargetDirectory(args, false);
    QStringList missing;
    for (const TableDef &def : AllTables()) {
        if (!QFileInfo::exists(directory + def.FileName()))
            missing << def.FileName();
    }
    if (!missing.isEmpty())
        throw ToolError(QStringLiteral("%1 中没有 %2，无从迁移")
                            .arg(directory, missing.join(QStringLiteral("、"))));
    PgConnection connection;
    Connect(connection, directory);
    int copied = 0;
    try {
        const QString schema = SchemaOf(connection);
        connection.Exec("BEGIN");
        try {
            for (const TableDef &def : AllTables()) {
                const QByteArray table =
                    QuotedIdentifier(schema) + '.' + QuotedIdentifier(def.stem);
                connection.SetSubject(def.stem);
                if (connection.Exec("SELECT 1 FROM " + table + " LIMIT 1").Rows() > 0)
                    throw ToolError(QStringLiteral("%1的数据表 %2 中已有数据；迁移只往空表里写，"
                                                   "服务器上什么也没有改")
                                        .arg(connection.Server().Shown(), def.stem));
                sqlite::TableStore file;
                file.Open(directory + def.FileName(), def.stem, true);
                const auto &columns = file.Columns();
                QByteArrayList names, marks;
                QVector<int> sources;
                for (const ColumnDef &column : def.columns) {
                    for (int i = 0; i < columns.size(); ++i) {
                        if (columns[i].name.compare(column.name, Qt::CaseInsensitive) == 0) {
                            names << QuotedIdentifier(column.name);
                            sources << i;
                            marks << "$" + QByteArray::number(sources.size());
                        }
                    }
                }
                const QByteArray insert = "INSERT INTO " + table + " (" + names.join(", ") +
                                          ") VALUES (" + marks.join(", ") + ")";
                for (int row = 0; row < file.Count(); ++row) {
                    const RowStore::Values *values = file.RowAt(row);
                    QVector<QVariant> parameters;
                    for (int source : std::as_const(sources))
                        parameters << (values ? values->value(source) : QVariant());
                    connection.Exec(insert, parameters);
                    ++copied;
                }
            }
            connection.Exec("COMMIT");
        } catch (...) {
            connection.ExecQuietly("ROLLBACK");
            throw;
        }
    } catch (const EDatabaseError &e) {
        throw ToolError(e.Message() + QStringLiteral("；服务器上什么也没有改"));
    }
    // The files go aside, so that the directory names the server alone.
    const QString aside =
        QStringLiteral("本地表-%1").arg(QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss"));
    QDir dir(directory);
    if (!dir.mkdir(aside))
        throw ToolError(QStringLiteral("已复制 %1 行到服务器，但无法建目录 %2；请手工移走表文件")
                            .arg(copied)
                            .arg(directory + aside));
    for (const TableDef &def : AllTables()) {
        if (!dir.rename(def.FileName(), aside + QLatin1Char('/') + def.FileName()))
            throw ToolError(QStringLiteral("已复制到服务器，但无法移动 %1；请手工移到 %2")
                                .arg(directory + def.FileName(), directory + aside));
    }
    Say(QStringLiteral("已把 %1 行复制到%2；表文件已移到 %3")
            .arg(copied)
            .arg(connection.Server().Shown(), directory + aside));
}

} // namespace admin
