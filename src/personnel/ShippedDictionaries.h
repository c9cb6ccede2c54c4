#pragma once

#include "PersonnelSchema.h"

#include <QString>
#include <QVector>

// The code dictionaries the program ships: the national standards' tables (typed in from
// the standards, each entry's 来源 naming the standard and its edition), the countries and
// the administrative divisions (data files made once from packaged copies, their sources
// beside them), and the office's own (部门 empty, 人员类别 and 人员状态 with the usual
// entries, 来源 "本单位"). The entries are read from the program's resources once.

enum class DictionaryShape {
    Flat, // a list
    Tree, // 上级代码 names each entry's parent: 部门, 行政区划
};

struct ShippedDictionary {
    QString name; // the dictionary's name, as 字典 and PersonColumn::dictionary hold it
    DictionaryShape shape = DictionaryShape::Flat;
    bool own = false; // the office's own: its entries may all change, none is a standard's
    QVector<DictionaryEntry> entries; // in the standard's order
};

// Every dictionary the personnel file's columns name, in the order 字典维护 lists them.
const QVector<ShippedDictionary> &ShippedDictionaries();
// One of them by name; nullptr when none has that name.
const ShippedDictionary *ShippedDictionaryNamed(const QString &name);

// The dictionaries' names.
namespace dictionary {
inline const QString Sex = QStringLiteral("性别");
inline const QString Marital = QStringLiteral("婚姻状况");
inline const QString Health = QStringLiteral("健康状况");
inline const QString Ethnicity = QStringLiteral("民族");
inline const QString Political = QStringLiteral("政治面貌");
inline const QString Education = QStringLiteral("学历");
inline const QString Degree = QStringLiteral("学位");
inline const QString TechPost = QStringLiteral("专业技术职务");
inline const QString PostLevel = QStringLiteral("职务级别");
inline const QString Relation = QStringLiteral("称谓");
inline const QString Country = QStringLiteral("国家和地区");
inline const QString Division = QStringLiteral("行政区划");
inline const QString Department = QStringLiteral("部门");
inline const QString PersonCategory = QStringLiteral("人员类别");
inline const QString PersonStatus = QStringLiteral("人员状态");
// 人员状态's code of the people at work: lists hide the others unless asked.
inline const QString AtWorkCode = QStringLiteral("1");
} // namespace dictionary

// 专业技术职务's 级别 of a shipped post (正高级, 副高级, 中级, 初级): the codes do not carry it,
// a post's rank among the others of its series differs from series to series (教授 正高级,
// 高级工程师 副高级). The empty text for a series, or a code not shipped.
QString TechPostGrade(const QString &code);

// 民族's two-letter code (GB/T 3304: "HA" for 01 汉族); the empty text for the codes after
// 56 and any other.
QString EthnicLetterCode(const QString &code);
