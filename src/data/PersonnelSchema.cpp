#include "PersonnelSchema.h"

#include <QtGlobal>

namespace {
using K = PersonColumnKind;

PersonColumn Text(const char *name, int width) {
    return {QString::fromUtf8(name), K::Text, width, {}};
}
PersonColumn Long(const char *name) {
    return {QString::fromUtf8(name), K::LongText, 0, {}};
}
PersonColumn Date(const char *name) {
    return {QString::fromUtf8(name), K::Date, 10, {}};
}
PersonColumn Code(const char *name, const char *dictionary, int width = 12) {
    return {QString::fromUtf8(name), K::Code, width, QString::fromUtf8(dictionary)};
}
} // namespace

const QVector<PersonColumn> &PersonColumns() {
    static const QVector<PersonColumn> columns = {
        Text("档案号", 20),
        Text("姓名", 60),
        Text("姓名拼音", 200),
        Text("拼音缩写", 60),
        Code("性别", "性别"),
        Date("出生日期"),
        Code("民族", "民族"),
        Code("籍贯", "行政区划"),
        Code("出生地", "行政区划"),
        Text("公民身份号码", 18),
        Code("政治面貌", "政治面貌"),
        Date("入党时间"),
        Date("参加工作时间"),
        Date("进入本单位时间"),
        Code("健康状况", "健康状况"),
        Code("婚姻状况", "婚姻状况"),
        Code("学历", "学历"),
        Code("学位", "学位"),
        Text("毕业院校系及专业", 200),
        Code("专业技术职务", "专业技术职务"),
        Text("现任职务", 100),
        Code("职务级别", "职务级别"),
        Code("部门", "部门", 20),
        Code("人员类别", "人员类别"),
        Code("人员状态", "人员状态"),
        Text("联系电话", 40),
        Code("户籍地", "行政区划"),
        Long("熟悉专业有何专长"),
        Long("奖惩情况"),
        Long("年度考核结果"),
        Long("备注"),
    };
    Q_ASSERT(columns.size() == person::ColumnCount);
    return columns;
}

const QVector<PersonColumn> &EducationColumns() {
    static const QVector<PersonColumn> columns = {
        Text("教育类别", 6),           Code("学历", "学历"), Code("学位", "学位"),
        Text("毕业院校系及专业", 200), Date("入学年月"),     Date("毕业年月"),
    };
    Q_ASSERT(columns.size() == education::ColumnCount);
    return columns;
}

const QVector<PersonColumn> &ResumeColumns() {
    static const QVector<PersonColumn> columns = {
        Date("起始年月"),
        Date("终止年月"),
        Text("单位及职务", 200),
    };
    Q_ASSERT(columns.size() == resume::ColumnCount);
    return columns;
}

const QVector<PersonColumn> &FamilyColumns() {
    static const QVector<PersonColumn> columns = {
        Code("称谓", "称谓"),
        Text("姓名", 60),
        Date("出生日期"),
        Code("政治面貌", "政治面貌"),
        Text("工作单位及职务", 200),
    };
    Q_ASSERT(columns.size() == family::ColumnCount);
    return columns;
}
