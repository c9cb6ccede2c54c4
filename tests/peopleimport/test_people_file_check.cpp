// The check an import makes before it writes: headers, values by the record's rules, the
// people already stored, and the rows below on their own sheets.
#include "CitizenNumber.h"
#include "CsvReader.h"
#include "PeopleFileCheck.h"
#include "PersonRefusals.h"
#include "XlsxReader.h"
#include "XlsxWriter.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A valid citizen number of one born on `birth`, a man when `sequence` is odd.
QString Citizen(const QString &birth, int sequence) {
    const QString digits =
        QStringLiteral("110105") + birth + QStringLiteral("%1").arg(sequence, 3, 10, QChar(u'0'));
    return digits + CitizenCheckCharacter(digits);
}

QVector<DictionaryEntry> Dictionaries() {
    QVector<DictionaryEntry> entries;
    const auto add = [&](const char *dictionary, const char *code, const char *name, bool retired) {
        DictionaryEntry entry;
        entry.dictionary = QString::fromUtf8(dictionary);
        entry.code = QString::fromUtf8(code);
        entry.name = QString::fromUtf8(name);
        entry.retired = retired;
        entries.append(entry);
    };
    add("性别", "1", "男", false);
    add("性别", "2", "女", false);
    add("民族", "01", "汉族", false);
    add("民族", "02", "蒙古族", false);
    add("民族", "99", "旧称", true);
    return entries;
}

ImportPlan CheckCsv(const QString &text, const ImportOptions &options = {},
                    const QVector<PersonRecord> &stored = {}) {
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(text.toUtf8());
    buffer->open(QIODevice::ReadOnly);
    CsvReader reader(std::move(buffer), QStringLiteral("人员档案"));
    return CheckPeopleFile(reader, options, Dictionaries(), [&](const QString &fileNo) {
        for (const PersonRecord &record : stored)
            if (record.value(person::FileNo).compare(fileNo, Qt::CaseInsensitive) == 0)
                return std::optional<PersonRecord>(record);
        return std::optional<PersonRecord>();
    });
}

QString Problems(const ImportPlan &plan) {
    QStringList lines;
    for (const ImportProblem &p : plan.problems)
        lines << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(p.sheet)
                     .arg(p.row)
                     .arg(p.column, p.value, p.why);
    return lines.join(u'\n');
}
} // namespace

class PeopleFileCheckTest : public QObject {
    Q_OBJECT
private slots:
    void values_data();
    void values();
    void problems_data();
    void problems();
    void storedPeople();
    void rowsBelowOnTheirSheets();
};

void PeopleFileCheckTest::values_data() {
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("stored");
    QTest::newRow("code as is") << "民族"
                                << "02" << int(person::Ethnicity) << "02";
    QTest::newRow("code by its name") << "民族"
                                      << "汉族" << int(person::Ethnicity) << "01";
    QTest::newRow("retired entry by its name") << "民族"
                                               << "旧称" << int(person::Ethnicity) << "99";
    QTest::newRow("full-width code") << "性别"
                                     << "２" << int(person::Sex) << "2";
    QTest::newRow("date with 年月日") << "入党时间"
                                      << "2001年7月1日" << int(person::PartyDate) << "2001-07-01";
    QTest::newRow("month with 年月") << "入党时间"
                                     << "2001年7月" << int(person::PartyDate) << "2001-07";
    QTest::newRow("date with dots") << "入党时间"
                                    << "2001.07.01" << int(person::PartyDate) << "2001-07-01";
    QTest::newRow("full-width citizen number")
        << "公民身份号码" << Citizen("19900102", 11).replace(u'1', QChar(0xFF11))
        << int(person::CitizenNumber) << Citizen("19900102", 11);
    QTest::newRow("blanks around a text") << "现任职务"
                                          << "  科长 " << int(person::CurrentPost) << "科长";
}

void PeopleFileCheckTest::values() {
    QFETCH(QString, header);
    QFETCH(QString, cell);
    QFETCH(int, column);
    QFETCH(QString, stored);
    const ImportPlan plan = CheckCsv("档案号,姓名," + header + "\nA001,曾小丹,\"" + cell + "\"\n");
    QCOMPARE(Problems(plan), QString());
    QCOMPARE(plan.added.size(), 1);
    QCOMPARE(plan.added[0].value(person::Column(column)), stored);
}

void PeopleFileCheckTest::problems_data() {
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("problems");
    QTest::newRow("header without 姓名") << "档案号,性别\nA001,1\n"
                                         << "人员档案|1|姓名||表头缺少“姓名”";
    QTest::newRow("header without 档案号") << "姓名\n曾小丹\n"
                                           << "人员档案|1|档案号||表头缺少“档案号”";
    QTest::newRow("a column twice") << "档案号,姓名,姓名\nA001,曾小丹,x\n"
                                    << "人员档案|1|姓名|姓名|表头中这一列重复";
    QTest::newRow("code no dictionary knows")
        << "档案号,姓名,民族\nA001,曾小丹,火星族\n"
        << "人员档案|2|民族|火星族|" + refusal::UnknownCode("民族", "火星族");
    QTest::newRow("a day that does not exist")
        << "档案号,姓名,出生日期\nA001,曾小丹,2023-02-30\n"
        << "人员档案|2|出生日期|2023-02-30|" + refusal::BadDate;
    QTest::newRow("empty 姓名") << "档案号,姓名,性别\nA001,,1\n"
                                << "人员档案|2|姓名||" + refusal::EmptyName;
    QTest::newRow("citizen number against 出生日期 and 性别")
        << "档案号,姓名,出生日期,性别,公民身份号码\nA001,曾小丹,1990-01-03,2," +
               Citizen("19900102", 11) + "\n"
        << "人员档案|2|出生日期|1990-01-03|出生日期与公民身份号码不符!\n人员档案|2|性别|2|"
           "性别与公民身份号码不符!";
    QTest::newRow("档案号 twice, letter case ignored")
        << "档案号,姓名\nA001,曾小丹\na001,王五\n"
        << "人员档案|3|档案号|a001|档案号在文件中重复（已在第 2 行）";
    QTest::newRow("citizen number twice")
        << "档案号,姓名,公民身份号码\nA001,甲," + Citizen("19900102", 11) + "\nA002,乙," +
               Citizen("19900102", 11) + "\n"
        << "人员档案|3|公民身份号码|" + Citizen("19900102", 11) + "|" +
               refusal::CitizenNumberInFile("A001");
}

void PeopleFileCheckTest::problems() {
    QFETCH(QString, csv);
    QFETCH(QString, problems);
    const ImportPlan plan = CheckCsv(csv);
    QCOMPARE(Problems(plan), problems);
}

void PeopleFileCheckTest::storedPeople() {
    PersonRecord stored;
    stored.set(person::FileNo, "A001");
    stored.set(person::Name, "曾小丹");
    stored.set(person::Phone, "010-1234");
    stored.version = 7;
    stored.resume = {{"2001-09", "2005-07", "某大学"}};
    const QString csv = "档案号,姓名,工号\na001,曾晓丹,9\nA002,王五,\n";
    // Without 更新已有档案 a stored 档案号 is refused; the new one would go in.
    ImportPlan plan = CheckCsv(csv, {}, {stored});
    QCOMPARE(Problems(plan), "人员档案|2|档案号|a001|" + refusal::FileNoExists);
    QCOMPARE(plan.added.size(), 1);
    QCOMPARE(plan.ignoredColumns, QStringList{"人员档案：工号"});
    // With it, the file's columns change, the others and the rows below stay.
    ImportOptions update;
    update.update = true;
    plan = CheckCsv(csv, update, {stored});
    QCOMPARE(Problems(plan), QString());
    QCOMPARE(plan.updated.size(), 1);
    QCOMPARE(plan.storedFileNos, QStringList{"A001"});
    const PersonRecord &updated = plan.updated[0];
    QCOMPARE(updated.value(person::Name), QStringLiteral("曾晓丹"));
    QCOMPARE(updated.value(person::Phone), QStringLiteral("010-1234"));
    QCOMPARE(updated.version, qint64(7));
    QCOMPARE(updated.resume, stored.resume);
    QCOMPARE(plan.added[0].value(person::NamePinyin), QStringLiteral("wang wu"));
}

void PeopleFileCheckTest::rowsBelowOnTheirSheets() {
    PersonRecord stored;
    stored.set(person::FileNo, "B001");
    stored.set(person::Name, "李四");
    stored.version = 3;
    stored.family = {{"父亲", "李一"}};
    stored.resume = {{"2001-09", "2005-07", "某大学"}};
    QTemporaryDir dir;
    const QString path = dir.filePath("file.xlsx");
    {
        XlsxWriter writer(path);
        writer.addRow(writer.addSheet("名单", {"档案号", "姓名"}), {"A001", "曾小丹"});
        const int family = writer.addSheet("家庭成员", {"档案号", "称谓", "姓名", "备注"});
        writer.addRow(family, {"A001", "母亲", "曾母"});
        writer.addRow(family, {"B001", "母亲", "李母"});
        writer.addRow(family, {"A001", "父亲", "曾父"});
        writer.addRow(family, {"C001", "父亲", "无名"});
        writer.finish();
    }
    XlsxReader reader(path);
    ImportOptions options;
    options.sheet = "名单";
    options.update = true;
    const ImportPlan plan =
        CheckPeopleFile(reader, options, Dictionaries(), [&](const QString &no) {
            return no == "B001" ? std::optional<PersonRecord>(stored) : std::nullopt;
        });
    QCOMPARE(Problems(plan), "家庭成员|5|档案号|C001|档案号不在“名单”中，也不在档案里");
    QCOMPARE(plan.ignoredColumns, QStringList{"家庭成员：备注"});
    QCOMPARE(plan.added.size(), 1);
    QCOMPARE(plan.added[0].family.size(), 2);
    QCOMPARE(plan.added[0].family[1].value(family::Name), QStringLiteral("曾父"));
    // The stored person named only below: the family replaced, the résumé kept.
    QCOMPARE(plan.updated.size(), 1);
    QCOMPARE(plan.updated[0].family.size(), 1);
    QCOMPARE(plan.updated[0].family[0].value(family::Name), QStringLiteral("李母"));
    QCOMPARE(plan.updated[0].resume, stored.resume);
}

QTEST_GUILESS_MAIN(PeopleFileCheckTest)
#include "test_people_file_check.moc"
