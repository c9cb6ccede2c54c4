// The tables of 档案.db and 字典.db as their files are made.

#include "PersonnelFile.h"

#include "SqlText.h"

#include <QDir>
#include <QFileInfo>

namespace sqlite {

namespace {

QByteArray TypeOf(const PersonColumn &column) {
    switch (column.kind) {
    case PersonColumnKind::LongText:
        return "TEXT";
    case PersonColumnKind::Date:
        return "VARCHAR(10)";
    case PersonColumnKind::Text:
    case PersonColumnKind::Code:
        break;
    }
    return "VARCHAR(" + QByteArray::number(column.width) + ")";
}

QByteArray Q(const QString &name) {
    return QuotedIdentifier(name);
}

QByteArray Index(const QString &table, const QString &name, const QByteArray &on,
                 bool unique = false) {
    return QByteArray(unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
           Q(table + QLatin1Char('_') + name) + " ON " + Q(table) + " (" + on + ");\n";
}

QByteArray RowsTable(const QString &table, const QVector<PersonColumn> &columns) {
    QByteArray sql = "CREATE TABLE " + Q(table) + " (" + Q(PersonColumns()[person::FileNo].name) +
                     " VARCHAR(20) NOT NULL COLLATE NOCASE, " + Q(personnel::PositionColumn) +
                     " INTEGER NOT NULL";
    for (const PersonColumn &column : columns)
        sql += ", " + Q(column.name) + ' ' + TypeOf(column);
    sql += ", PRIMARY KEY (" + Q(PersonColumns()[person::FileNo].name) + ", " +
           Q(personnel::PositionColumn) + "));\n";
    return sql;
}

} // namespace

QString PeopleFilePath(const QString &directory) {
    return QDir(directory).filePath(personnel::FileStem + QStringLiteral(".db"));
}

QString DictionaryFilePath(const QString &directory) {
    return QDir(directory).filePath(dictionary::FileStem + QStringLiteral(".db"));
}

bool HasPersonnelFiles(const QString &directory) {
    return QFileInfo::exists(PeopleFilePath(directory)) &&
           QFileInfo::exists(DictionaryFilePath(directory));
}

QByteArray PeopleFileSchema() {
    const QVector<PersonColumn> &columns = PersonColumns();
    const QString &table = personnel::PeopleTable;
    auto name = [&](person::Column c) { return Q(columns[c].name); };
    QByteArray sql = "CREATE TABLE " + Q(table) + " (";
    for (int c = 0; c < columns.size(); ++c) {
        if (c > 0)
            sql += ", ";
        sql += Q(columns[c].name) + ' ' + TypeOf(columns[c]);
        // Letter case ignored wherever the key or the citizen number is compared, so that
        // "A01" and "a01" are one person and an "x" check character equals an "X".
        if (c == person::FileNo)
            sql += " NOT NULL COLLATE NOCASE";
        else if (c == person::CitizenNumber)
            sql += " COLLATE NOCASE";
        else if (c == person::Name)
            sql += " NOT NULL";
    }
    // The photo last: a row's other columns are then read without its pages.
    sql += ", " + Q(personnel::VersionColumn) + " INTEGER NOT NULL DEFAULT 1, " +
           Q(personnel::PhotoColumn) + " BLOB);\n";
    const QByteArray order = name(person::NamePinyin) + ", " + name(person::FileNo);
    sql += Index(table, columns[person::FileNo].name, name(person::FileNo), true);
    // No value is NULL, never '', so that the people without a citizen number do not clash.
    sql += Index(table, columns[person::CitizenNumber].name, name(person::CitizenNumber), true);
    sql += Index(table, columns[person::Name].name, name(person::Name));
    sql += Index(table, columns[person::PinyinInitials].name, name(person::PinyinInitials));
    // The whole pinyin as typed without its spaces, "zengxiaodan".
    sql += Index(table, columns[person::NamePinyin].name,
                 "replace(" + name(person::NamePinyin) + ", ' ', '')");
    sql += Index(table, QStringLiteral("排序"), order);
    sql += Index(table, QStringLiteral("状态排序"), name(person::PersonStatus) + ", " + order);
    sql += Index(table, QStringLiteral("部门排序"), name(person::Department) + ", " + order);
    sql += RowsTable(personnel::EducationTable, EducationColumns());
    sql += RowsTable(personnel::ResumeTable, ResumeColumns());
    sql += RowsTable(personnel::FamilyTable, FamilyColumns());
    return sql;
}

QByteArray DictionaryFileSchema() {
    const QString &table = dictionary::Table;
    return "CREATE TABLE " + Q(table) +
           " (\"字典\" VARCHAR(40) NOT NULL, \"代码\" VARCHAR(20) NOT NULL, \"名称\" "
           "VARCHAR(120) NOT NULL, \"拼音缩写\" VARCHAR(60), \"上级代码\" VARCHAR(20), "
           "\"级别\" VARCHAR(20), \"停用\" BOOLEAN NOT NULL DEFAULT 0, \"来源\" VARCHAR(60), "
           "PRIMARY KEY (\"字典\", \"代码\"));\n" +
           Index(table, QStringLiteral("上级代码"), "\"字典\", \"上级代码\"");
}

} // namespace sqlite
