#include "DemoPeople.h"

#include "CitizenNumber.h"
#include "PersonValues.h"
#include "ShippedDictionaries.h"

namespace {
DictionaryEntry Department(const char *code, const char *name, const char *parent = "") {
    return {dictionary::Department,
            QString::fromUtf8(code),
            QString::fromUtf8(name),
            {},
            QString::fromUtf8(parent),
            {},
            false,
            dictionary::OwnSource};
}

// One person's facts; the rest (citizen number, rows below) is made from them.
struct Sketch {
    const char *name;
    char sex;          // '1' or '2'
    const char *birth; // yyyyMMdd
    const char *region;
    const char *department;
    const char *post;
    const char *education; // 学历
    const char *degree;    // 学位
    const char *political;
    const char *techPost;
    const char *postLevel;
    const char *status;
};

// Some thirty people of a small bureau. 刘䶮 and 陈𠀀 have a character outside GBK.
const Sketch People[] = {
    {"张建国", '1', "19680312", "110105", "0101", "主任", "21", "403", "01", "", "131", "1"},
    {"曾小单", '2', "19850726", "430102", "0101", "科员", "21", "405", "01", "", "150", "1"},
    {"李秀英", '2', "19720918", "320102", "0102", "处长", "14", "312", "01", "", "131", "1"},
    {"王伟", '1', "19900104", "370102", "0102", "科员", "21", "412", "03", "", "150", "1"},
    {"刘䶮", '1', "19880415", "440305", "0201", "工程师", "14", "308", "01", "072", "", "1"},
    {"陈𠀀", '2', "19930822", "350102", "0202", "助理工程师", "21", "408", "03", "073", "", "1"},
    {"杨帆", '1', "19790630", "510107", "0103", "处长", "21", "402", "01", "121", "131", "1"},
    {"赵敏", '2', "19820211", "130102", "0103", "会计", "21", "402", "13", "122", "", "1"},
    {"黄志强", '1', "19751109", "450103", "0201", "科长", "21", "408", "01", "071", "141", "1"},
    {"周丽华", '2', "19690505", "330106", "0201", "高级工程师", "11", "208", "01", "071", "", "1"},
    {"吴海涛", '1', "19950317", "420106", "0202", "技术员", "31", "", "03", "074", "", "1"},
    {"徐静", '2', "19870929", "610113", "0101", "副主任", "14", "303", "01", "", "132", "1"},
    {"孙磊", '1', "19830114", "210102", "0102", "副处长", "21", "403", "01", "", "132", "1"},
    {"朴正浩", '1', "19910808", "222401", "0201", "工程师", "21", "408", "13", "072", "", "1"},
    {"覃秀兰", '2', "19860423", "450102", "0103", "会计师", "21", "402", "01", "122", "", "1"},
    {"马建华", '1', "19580721", "640104", "0101", "调研员", "21", "403", "01", "", "131", "3"},
    {"朱红梅", '2', "19620316", "340102", "0102", "科员", "31", "", "13", "", "150", "3"},
    {"胡军", '1', "19891201", "360102", "0202", "工程师", "14", "308", "09", "072", "", "1"},
    {"郭晓燕", '2', "19940610", "410105", "0101", "科员", "21", "405", "03", "", "150", "1"},
    {"何卫东", '1', "19770227", "500103", "0201", "科长", "21", "408", "01", "071", "141", "4"},
    {"林芳", '2', "19840902", "350203", "0103", "出纳", "31", "", "13", "123", "", "1"},
    {"罗斌", '1', "19920119", "430104", "0202", "助理工程师", "21", "407", "03", "073", "", "5"},
    {"欧阳明", '1', "19810504", "360403", "0201", "工程师", "21", "408", "01", "072", "", "1"},
    {"单雪梅", '2', "19960711", "370202", "0102", "科员", "21", "403", "03", "", "160", "1"},
    {"阿依古丽·买买提", '2', "19890320", "650102", "0101", "科员", "21", "405", "13", "", "150",
     "1"},
    {"次仁多吉", '1', "19860815", "540102", "0202", "工程师", "21", "408", "01", "072", "", "1"},
    {"谢婷婷", '2', "19970128", "440106", "0101", "办事员", "31", "", "03", "", "160", "1"},
    {"宋志刚", '1', "19640909", "120101", "0103", "副处长", "21", "402", "01", "121", "132", "3"},
    {"韩冰", '2', "19900617", "230102", "0202", "工程师", "14", "308", "01", "072", "", "1"},
    {"邓云飞", '1', "19850403", "520102", "0201", "副科长", "21", "408", "01", "072", "142", "1"},
    {"诸葛亮平", '1', "19780216", "371302", "0102", "科长", "21", "403", "01", "", "141", "1"},
};

// 民族: a few minority people, the others 汉族.
QString EthnicityOf(const QString &name) {
    if (name.contains(QStringLiteral("买买提")))
        return QStringLiteral("05");
    if (name == QStringLiteral("次仁多吉"))
        return QStringLiteral("04");
    if (name.startsWith(QStringLiteral("朴")))
        return QStringLiteral("10");
    if (name.startsWith(QStringLiteral("覃")))
        return QStringLiteral("08");
    return QStringLiteral("01");
}

QString Month(const char *birth, int years, int month) {
    return QStringLiteral("%1-%2")
        .arg(QString::fromLatin1(birth, 4).toInt() + years)
        .arg(month, 2, 10, QLatin1Char('0'));
}

const char *const Schools[] = {"北京师范大学中文系汉语言文学专业", "武汉大学经济学院会计学专业",
                               "华南理工大学计算机科学与技术专业", "南京大学历史系",
                               "西安交通大学电气工程专业",         "四川大学法学院法学专业"};
const char *const Spouses[] = {"王芳", "李强", "陈静", "刘洋", "张敏", "杨军"};
} // namespace

DemoPersonnel MakeDemoPersonnel() {
    DemoPersonnel demo;
    demo.departments = {
        Department("01", "机关"),
        Department("0101", "办公室", "01"),
        Department("0102", "人事处", "01"),
        Department("0103", "财务处", "01"),
        Department("02", "业务部门"),
        Department("0201", "规划建设科", "02"),
        Department("0202", "信息中心", "02"),
    };
    KnownCodes codes;
    for (const ShippedDictionary &d : ShippedDictionaries())
        for (const DictionaryEntry &e : d.entries)
            codes.add(e);
    for (const DictionaryEntry &e : demo.departments)
        codes.add(e);

    int n = 0;
    for (const Sketch &s : People) {
        ++n;
        PersonRecord r;
        const QString name = QString::fromUtf8(s.name);
        const QString birth = QString::fromLatin1(s.birth);
        // Sequences 1xx, odd for a man, even for a woman.
        const QString digits17 = QString::fromLatin1(s.region) + birth +
                                 QStringLiteral("%1").arg(100 + 2 * n + (s.sex == '1' ? 1 : 0));
        r.set(person::FileNo, QStringLiteral("A%1").arg(n, 3, 10, QLatin1Char('0')));
        r.set(person::Name, name);
        r.set(person::CitizenNumber, digits17 + CitizenCheckCharacter(digits17));
        r.set(person::Ethnicity, EthnicityOf(name));
        r.set(person::NativePlace, QString::fromLatin1(s.region));
        r.set(person::BirthPlace, QString::fromLatin1(s.region));
        r.set(person::Residence, QStringLiteral("110105"));
        r.set(person::Political, QString::fromLatin1(s.political));
        if (QByteArray(s.political) == "01")
            r.set(person::PartyDate, Month(s.birth, 22 + n % 6, 7));
        r.set(person::WorkStartDate, Month(s.birth, 22 + n % 3, 7));
        r.set(person::JoinDate, Month(s.birth, 24 + n % 5, 3 + n % 9));
        r.set(person::Health, QStringLiteral("1"));
        r.set(person::Marital, QByteArray(s.birth) < QByteArray("1994") ? QStringLiteral("20")
                                                                        : QStringLiteral("10"));
        r.set(person::Education, QString::fromLatin1(s.education));
        r.set(person::Degree, QString::fromLatin1(s.degree));
        r.set(person::SchoolAndMajor, QString::fromUtf8(Schools[n % 6]));
        r.set(person::TitleOfTechPost, QString::fromLatin1(s.techPost));
        r.set(person::CurrentPost, QString::fromUtf8(s.post));
        r.set(person::PostLevel, QString::fromLatin1(s.postLevel));
        r.set(person::Department, QString::fromLatin1(s.department));
        r.set(person::PersonCategory, s.techPost[0] ? QStringLiteral("4") : QStringLiteral("1"));
        r.set(person::PersonStatus, QString::fromLatin1(s.status));
        r.set(person::Phone, QStringLiteral("010-6%1").arg(5550000 + 37 * n));
        r.set(person::Appraisals, QStringLiteral("近三年年度考核均为称职。"));

        const QString school = QString::fromUtf8(Schools[n % 6]);
        r.education << QStringList{personnel::FullTime,
                                   QString::fromLatin1(s.education),
                                   QString::fromLatin1(s.degree),
                                   school,
                                   Month(s.birth, 18, 9),
                                   Month(s.birth, QByteArray(s.education) < "20" ? 25 : 22, 7)};
        r.resume << QStringList{Month(s.birth, 18, 9), Month(s.birth, 22, 7),
                                school + QStringLiteral("学习")}
                 << QStringList{Month(s.birth, 22 + n % 3, 7), Month(s.birth, 24 + n % 5, 2),
                                QStringLiteral("某市规划设计院技术员")}
                 << QStringList{Month(s.birth, 24 + n % 5, 3 + n % 9), QString(),
                                QStringLiteral("本局") + QString::fromUtf8(s.post)};
        if (r.value(person::Marital) == QLatin1String("20"))
            r.family << QStringList{s.sex == '1' ? QStringLiteral("12") : QStringLiteral("11"),
                                    QString::fromUtf8(Spouses[n % 6]), Month(s.birth, 1, 5),
                                    QStringLiteral("13"), QStringLiteral("某区第二中学教师")};
        r.family << QStringList{QStringLiteral("51"),
                                name.left(name.startsWith(QStringLiteral("欧阳")) ||
                                                  name.startsWith(QStringLiteral("诸葛"))
                                              ? 2
                                              : 1) +
                                    QStringLiteral("德明"),
                                Month(s.birth, -27, 3), QStringLiteral("01"),
                                QStringLiteral("已退休")};

        const auto refused = PreparePersonRecord(r, codes, nullptr, QDate(2026, 1, 1));
        Q_ASSERT_X(!refused, "MakeDemoPersonnel", refused ? qPrintable(refused->message) : "");
        demo.people << r;
    }
    return demo;
}
