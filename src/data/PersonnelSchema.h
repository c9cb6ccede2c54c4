#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// The office's personnel file (档案.db): the people the office manages, not the operators
// who sign in (人员.db). One row per person in 人员档案, several rows per person in the
// tables below it, keyed by 档案号 and a position. The column lists here are the one
// description that the stores, the windows, the import, the export, the queries and the
// printed forms read, so that a column is named, sized and coded in one place.
//
// Values are text. Coded columns hold the dictionary's code, never its name; dates hold
// ISO text, "yyyy-MM-dd", or "yyyy-MM" where only the month is known; an empty text is
// no value. Widths count GB18030 bytes (a BMP Chinese character 2, one outside it 4).
enum class PersonColumnKind {
    Text,     // one line, at most `width` bytes
    LongText, // the form's free-text boxes: several lines, no width
    Code,     // a code of the dictionary `dictionary`
    Date,     // "yyyy-MM-dd" or "yyyy-MM"
};

struct PersonColumn {
    QString name; // its Chinese name: the stored column's name and its header in files
    PersonColumnKind kind = PersonColumnKind::Text;
    int width = 0;      // Text and Code: the widest value in GB18030 bytes
    QString dictionary; // Code: the dictionary's name in 字典 ("民族", "行政区划", …)
};

// 人员档案's columns in their stored order; the photo and the change counter are kept
// apart (PersonRecord::photo, PersonRecord::version).
namespace person {
enum Column {
    FileNo,          // 档案号: the key, unique ignoring ASCII letter case
    Name,            // 姓名: required, every GB 18030 character kept
    NamePinyin,      // 姓名拼音: toneless syllables, "zeng xiao dan"; made by the program
    PinyinInitials,  // 拼音缩写: "zxd"; made by the program
    Sex,             // 性别
    BirthDate,       // 出生日期
    Ethnicity,       // 民族
    NativePlace,     // 籍贯: a 行政区划 code, or a 国家和地区 code for a place abroad
    BirthPlace,      // 出生地: as 籍贯
    CitizenNumber,   // 公民身份号码: unique where given; masked outside the record
    Political,       // 政治面貌
    PartyDate,       // 入党时间
    WorkStartDate,   // 参加工作时间
    JoinDate,        // 进入本单位时间
    Health,          // 健康状况
    Marital,         // 婚姻状况
    Education,       // 学历: the highest
    Degree,          // 学位: the highest
    SchoolAndMajor,  // 毕业院校系及专业
    TitleOfTechPost, // 专业技术职务
    CurrentPost,     // 现任职务
    PostLevel,       // 职务级别
    Department,      // 部门
    PersonCategory,  // 人员类别
    PersonStatus,    // 人员状态
    Phone,           // 联系电话
    Residence,       // 户籍地: as 籍贯
    Specialities,    // 熟悉专业有何专长
    RewardsAndPenalties, // 奖惩情况
    Appraisals,          // 年度考核结果
    Remarks,             // 备注
    ColumnCount
};
} // namespace person

// 学历学位: several per person, in their order.
namespace education {
enum Column { Kind, Education, Degree, SchoolAndMajor, Entered, Graduated, ColumnCount };
} // namespace education
// 简历: in order.
namespace resume {
enum Column { From, To, UnitAndPost, ColumnCount };
} // namespace resume
// 家庭成员: 家庭主要成员及重要社会关系.
namespace family {
enum Column { Relation, Name, BirthDate, Political, UnitAndPost, ColumnCount };
} // namespace family

const QVector<PersonColumn> &PersonColumns();    // indexed by person::Column
const QVector<PersonColumn> &EducationColumns(); // indexed by education::Column
const QVector<PersonColumn> &ResumeColumns();    // indexed by resume::Column
const QVector<PersonColumn> &FamilyColumns();    // indexed by family::Column

// The stored names of the tables and of the columns kept apart.
namespace personnel {
inline const QString FileStem = QStringLiteral("档案"); // 档案.db
inline const QString PeopleTable = QStringLiteral("人员档案");
inline const QString EducationTable = QStringLiteral("学历学位");
inline const QString ResumeTable = QStringLiteral("简历");
inline const QString FamilyTable = QStringLiteral("家庭成员");
inline const QString PhotoColumn = QStringLiteral("照片");
inline const QString VersionColumn = QStringLiteral("修改计数");
inline const QString PositionColumn = QStringLiteral("序号"); // a row's place below its person
// 教育类别's two values.
inline const QString FullTime = QStringLiteral("全日制");
inline const QString PartTime = QStringLiteral("在职");
} // namespace personnel

// One person with the rows below. `values` is indexed by person::Column, each row of a
// table below by that table's Column; missing trailing values read as empty.
struct PersonRecord {
    QStringList values = QStringList(person::ColumnCount);
    QByteArray photo; // JPEG or PNG as stored; empty: none
    // The change counter: bumped by every stored change, so that a save made from an
    // older reading is refused instead of overwriting another desk's change. 0: not stored.
    qint64 version = 0;
    QVector<QStringList> education;
    QVector<QStringList> resume;
    QVector<QStringList> family;

    QString value(person::Column column) const { return values.value(column); }
    void set(person::Column column, const QString &text) {
        if (values.size() < person::ColumnCount)
            values.resize(person::ColumnCount);
        values[column] = text;
    }
};

// The code dictionaries (字典.db, table 字典): one row per entry.
struct DictionaryEntry {
    QString dictionary;   // 字典: the dictionary's name, "民族"
    QString code;         // 代码
    QString name;         // 名称
    QString initials;     // 拼音缩写 of the name
    QString parentCode;   // 上级代码: the tree of 部门 and 行政区划; empty at the top
    QString grade;        // 级别: 专业技术职务's 正高级, 副高级, 中级, 初级
    bool retired = false; // 停用
    QString source;       // 来源: the standard and its edition, or "本单位"
};

namespace dictionary {
inline const QString FileStem = QStringLiteral("字典"); // 字典.db
inline const QString Table = QStringLiteral("字典");
inline const QString OwnSource = QStringLiteral("本单位");
} // namespace dictionary
