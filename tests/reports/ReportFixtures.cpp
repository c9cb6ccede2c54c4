#include "ReportFixtures.h"

#include <QHash>
#include <QProcess>
#include <QRegularExpression>

QString PdfText(const QString &path, int page) {
    QProcess process;
    QStringList arguments;
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    // In drawing order: the lines of one box stay together.
    arguments << QStringLiteral("-raw") << path << QStringLiteral("-");
    process.start(QStringLiteral("pdftotext"), arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

int PdfPages(const QString &path) {
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {path});
    process.waitForFinished(60000);
    const QString info = QString::fromUtf8(process.readAllStandardOutput());
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString Squeezed(QString text) {
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

reports::CodeNames SampleNames() {
    static const QHash<QString, QString> names = {
        {QStringLiteral("性别/2"), QStringLiteral("女")},
        {QStringLiteral("民族/01"), QStringLiteral("汉族")},
        {QStringLiteral("行政区划/110101"), QStringLiteral("北京市东城区")},
        {QStringLiteral("政治面貌/01"), QStringLiteral("中共党员")},
        {QStringLiteral("健康状况/1"), QStringLiteral("健康")},
        {QStringLiteral("学历/21"), QStringLiteral("大学本科")},
        {QStringLiteral("学位/4"), QStringLiteral("学士")},
        {QStringLiteral("专业技术职务/062"), QStringLiteral("工程师")},
        {QStringLiteral("部门/01"), QStringLiteral("生产科")},
        {QStringLiteral("部门/02"), QStringLiteral("财务科")},
    };
    return [](const QString &dictionary, const QString &code) {
        return names.value(dictionary + u'/' + code);
    };
}

PersonRecord SamplePerson() {
    using namespace person;
    PersonRecord p;
    p.set(FileNo, QStringLiteral("A0001"));
    p.set(Name, QStringLiteral("王𠀀大"));
    p.set(Sex, QStringLiteral("2"));
    p.set(BirthDate, QStringLiteral("1985-03-12"));
    p.set(Ethnicity, QStringLiteral("01"));
    p.set(NativePlace, QStringLiteral("110101"));
    p.set(BirthPlace, QStringLiteral("110101"));
    p.set(Political, QStringLiteral("01"));
    p.set(PartyDate, QStringLiteral("2006-07"));
    p.set(WorkStartDate, QStringLiteral("2007-07-01"));
    p.set(Health, QStringLiteral("1"));
    p.set(TitleOfTechPost, QStringLiteral("062"));
    p.set(CurrentPost, QStringLiteral("生产科副科长"));
    p.set(Department, QStringLiteral("01"));
    p.set(Specialities, QStringLiteral("身体好，熟悉工艺"));
    p.set(CitizenNumber, QStringLiteral("110101198503120027"));
    p.education = {{personnel::FullTime, QStringLiteral("21"), QStringLiteral("4"),
                    QStringLiteral("北京工业大学机械系"), QString(), QString()}};
    p.resume = {{QStringLiteral("2003-09"), QStringLiteral("2007-07"),
                 QStringLiteral("北京工业大学机械系学生")},
                {QStringLiteral("2007-07"), QString(), QStringLiteral("生产科技术员、副科长")}};
    p.family = {{QStringLiteral("母亲"), QStringLiteral("李女士"), QStringLiteral("1960-01"),
                 QStringLiteral("01"), QStringLiteral("北京市第一工厂退休")}};
    return p;
}
