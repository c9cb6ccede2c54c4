#pragma once

#include "ImportLegacyPlan.h"

#include <QByteArrayList>
#include <QString>
#include <QVariant>
#include <QVector>

struct sqlite3;
struct sqlite3_stmt;

namespace admin {

// Writes the rows of one imported table into its new SQLite file (made by the table
// layer's own CreateTableFile), all in one transaction. Failures, a full disk among them,
// are a ToolError with the engine's message naming the file.
// A row whose text in a column equals an earlier row's but for letter case.
struct CaseTwin {
    qint64 row; // counted from 1, in the table's order
    QString text;
    qint64 firstRow; // the earlier row that a case-blind lookup finds
};

class ImportWriter {
public:
    ImportWriter(const QString &path, const ImportPlan &plan);
    ~ImportWriter();
    ImportWriter(const ImportWriter &) = delete;
    ImportWriter &operator=(const ImportWriter &) = delete;

    // `values` in the plan's column order, as the reader decoded them (a hash string in
    // place of the password).
    void Insert(const QVector<QVariant> &values);
    void Commit();
    // After Commit: the rows of `column` equal to an earlier one but for letter case.
    QVector<CaseTwin> CaseTwins(const QString &column);

private:
    void Check(int rc);

    QString path_;
    const ImportPlan &plan_;
    sqlite3 *db_ = nullptr;
    sqlite3_stmt *insert_ = nullptr;
    QByteArrayList indexSql_; // made again at the commit
};

} // namespace admin
