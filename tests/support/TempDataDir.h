#pragma once

#include "Schema.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QVector>

// A data directory of its own for one test: a temporary directory holding the three
// default tables, empty, made the program's data directory until the fixture goes away.
// Rows are written and read with the SQLite C API, beside the table objects, so that a
// fault in those does not hide itself in the fixture. Every failure throws
// std::runtime_error, which fails the running test function.
class TempDataDir {
public:
    TempDataDir();  // creates 人员.db, 身份.db and 权限.db and points DataDirectory() here
    ~TempDataDir(); // points DataDirectory() back to the program file's directory

    TempDataDir(const TempDataDir &) = delete;
    TempDataDir &operator=(const TempDataDir &) = delete;

    QString Path() const; // with its trailing separator, as DataDirectory() gives it
    QString FilePath(const QString &fileName) const;

    // One operator; the password is stored hashed, an empty one as the empty value.
    void AddOperator(const QString &jobNo, const QString &password, const QString &name,
                     const QString &levelNo, const QString &levelName);
    // The same with "口令" holding exactly `storedPassword`, e.g. a value that is no hash.
    void AddOperatorStored(const QString &jobNo, const QString &storedPassword, const QString &name,
                           const QString &levelNo, const QString &levelName);
    // One identity: "编号" and, when the table has a second column, its name.
    void AddIdentity(const QString &number, const QString &name = {});
    // One permission row: "权限编号" and the six flags in column order, each "True",
    // "False" or "" (no value). Fewer flags leave the rest without a value.
    void AddPermission(const QString &number, const QStringList &flags);

    // A row of values in the table's column order; a null QVariant is no value, a bool is
    // stored 0/1.
    void InsertRow(const TableDef &table, const QVariantList &values);
    // Any statement on one table file, with values bound to its "?" in order.
    void Exec(const QString &fileName, const QString &sql, const QVariantList &values = {});
    // The rows of a query; each value null, integer or text. Without a query, the whole
    // table in row order.
    QVector<QVariantList> Rows(const TableDef &table, const QString &sql = {},
                               const QVariantList &values = {}) const;

    void RemoveTable(const TableDef &table);                          // the file is gone
    void WriteFile(const QString &fileName, const QByteArray &bytes); // e.g. a broken table

private:
    QTemporaryDir dir_;
};
