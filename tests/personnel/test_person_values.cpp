#include "PersonRefusals.h"
#include "PersonValues.h"
#include "ShippedDictionaries.h"

#include <QTest>

class PersonValuesTest : public QObject {
    Q_OBJECT
private slots:
    void refusals_data();
    void refusals();
    void cleanedAndFilled();
    void storedValuesKept();
    void rowsBelow();
    void disagreement_data();
    void disagreement();
    void takeFromCitizenNumber();
};

const QDate Today(2026, 12, 18);

// The codes a fresh data set knows: the shipped dictionaries, 人员类别 "1" retired, and
// a 部门 tree of one.
KnownCodes Codes() {
    KnownCodes codes;
    for (const ShippedDictionary &d : ShippedDictionaries())
        for (DictionaryEntry e : d.entries) {
            e.retired = d.name == dictionary::PersonCategory && e.code == QLatin1String("1");
            codes.add(e);
        }
    codes.add({dictionary::Department,
               QStringLiteral("01"),
               QStringLiteral("办公室"),
               {},
               {},
               {},
               false,
               dictionary::OwnSource});
    return codes;
}

PersonRecord Minimal() {
    PersonRecord record;
    record.set(person::FileNo, QStringLiteral("A001"));
    record.set(person::Name, QStringLiteral("曾小单"));
    return record;
}

using Values = QVector<QPair<int, QString>>;
Q_DECLARE_METATYPE(Values)

void PersonValuesTest::refusals_data() {
    QTest::addColumn<Values>("values");
    QTest::addColumn<int>("column"); // -1: accepted
    QTest::addColumn<QString>("message");
    QTest::newRow("minimal") << Values{} << -1 << "";
    QTest::newRow("no file number")
        << Values{{person::FileNo, "  "}} << int(person::FileNo) << refusal::EmptyFileNo;
    QTest::newRow("no name, before a bad date")
        << Values{{person::Name, ""}, {person::BirthDate, "2023.02.30"}} << int(person::Name)
        << refusal::EmptyName;
    QTest::newRow("no such day") << Values{{person::BirthDate, "2023.02.30"}}
                                 << int(person::BirthDate) << refusal::BadDate;
    QTest::newRow("wrong citizen number")
        << Values{{person::CitizenNumber, "110105194912310021"}} << int(person::CitizenNumber)
        << refusal::BadCitizenNumber;
    QTest::newRow("unknown code") << Values{{person::Ethnicity, "99"}} << int(person::Ethnicity)
                                  << refusal::UnknownCode("民族", "99");
    QTest::newRow("retired code still known") << Values{{person::PersonCategory, "1"}} << -1 << "";
    QTest::newRow("department known") << Values{{person::Department, "01"}} << -1 << "";
    QTest::newRow("department unknown")
        << Values{{person::Department, "02"}} << int(person::Department)
        << refusal::UnknownCode("部门", "02");
    // 档案号 is 20 bytes: ten BMP Chinese characters fit, five outside it fit, one more not.
    QTest::newRow("file number, 20 bytes")
        << Values{{person::FileNo, QString(10, QChar(u'档'))}} << -1 << "";
    QTest::newRow("file number, 21 bytes")
        << Values{{person::FileNo, QString(10, QChar(u'档')) + "1"}} << int(person::FileNo)
        << refusal::TooLong("档案号", 20);
    QTest::newRow("file number, rare characters")
        << Values{{person::FileNo, QString("𠀀").repeated(5) + "1"}} << int(person::FileNo)
        << refusal::TooLong("档案号", 20);
    QTest::newRow("control character")
        << Values{{person::CurrentPost, "科长\x01"}} << int(person::CurrentPost)
        << refusal::Unstorable("现任职务");
    QTest::newRow("half a surrogate pair") << Values{{person::Name, QString(QChar(0xD840)) + "王"}}
                                           << int(person::Name) << refusal::Unstorable("姓名");
    QTest::newRow("long text keeps lines") << Values{{person::Remarks, "一\n二\t三"}} << -1 << "";
    QTest::newRow("long text, other controls")
        << Values{{person::Remarks, "一\x07"}} << int(person::Remarks)
        << refusal::Unstorable("备注");
}

void PersonValuesTest::refusals() {
    QFETCH(Values, values);
    QFETCH(int, column);
    QFETCH(QString, message);
    PersonRecord record = Minimal();
    for (const auto &[c, v] : values)
        record.set(person::Column(c), v);
    const auto refused = PreparePersonRecord(record, Codes(), nullptr, Today);
    if (column < 0) {
        QVERIFY2(!refused, refused ? qPrintable(refused->message) : "");
        return;
    }
    QVERIFY(refused);
    QCOMPARE(refused->table, personnel::PeopleTable);
    QCOMPARE(refused->row, -1);
    QCOMPARE(refused->column, column);
    QCOMPARE(refused->message, message);
}

void PersonValuesTest::cleanedAndFilled() {
    PersonRecord record;
    record.set(person::FileNo, QStringLiteral(" Ａ００１ "));
    record.set(person::Name, QStringLiteral(" 曾小单 "));
    record.set(person::CitizenNumber, QStringLiteral("１１０１０５４９１２３１００２"));
    record.set(person::WorkStartDate, QStringLiteral("１９７０．０９"));
    record.set(person::Ethnicity, QStringLiteral("０１"));
    record.set(person::Phone, QStringLiteral("０１０－１２３４"));
    record.set(person::CurrentPost, QStringLiteral(" 科长（正） "));
    record.set(person::Remarks, QStringLiteral("　　首行缩进\n"));
    QVERIFY(!PreparePersonRecord(record, Codes(), nullptr, Today));
    QCOMPARE(record.value(person::FileNo), QStringLiteral("A001"));
    QCOMPARE(record.value(person::Name), QStringLiteral("曾小单"));
    QCOMPARE(record.value(person::NamePinyin), QStringLiteral("zeng xiao dan"));
    QCOMPARE(record.value(person::PinyinInitials), QStringLiteral("zxd"));
    QCOMPARE(record.value(person::CitizenNumber), QStringLiteral("11010519491231002X"));
    QCOMPARE(record.value(person::BirthDate), QStringLiteral("1949-12-31"));
    QCOMPARE(record.value(person::Sex), QStringLiteral("2"));
    QCOMPARE(record.value(person::WorkStartDate), QStringLiteral("1970-09"));
    QCOMPARE(record.value(person::Ethnicity), QStringLiteral("01"));
    QCOMPARE(record.value(person::Phone), QStringLiteral("010-1234"));
    // Text other than numbers keeps its full-width marks; a long text its indent.
    QCOMPARE(record.value(person::CurrentPost), QStringLiteral("科长（正）"));
    QCOMPARE(record.value(person::Remarks), QStringLiteral("　　首行缩进"));
}

// What was stored under rules since changed stays as it is; the same text typed anew is
// refused.
void PersonValuesTest::storedValuesKept() {
    PersonRecord stored = Minimal();
    stored.set(person::Ethnicity, QStringLiteral("60")); // a code since taken out
    stored.set(person::BirthDate, QStringLiteral("1949年冬"));
    stored.education = {{"全日制", "15", "", "", "", ""}};
    PersonRecord edited = stored;
    edited.set(person::CurrentPost, QStringLiteral("科员"));
    QVERIFY(!PreparePersonRecord(edited, Codes(), &stored, Today));
    QCOMPARE(edited.value(person::Ethnicity), QStringLiteral("60"));
    QCOMPARE(edited.value(person::BirthDate), QStringLiteral("1949年冬"));
    QCOMPARE(edited.education.value(0).value(education::Education), QStringLiteral("15"));

    PersonRecord fresh = stored;
    const auto refused = PreparePersonRecord(fresh, Codes(), nullptr, Today);
    QVERIFY(refused);
    QCOMPARE(refused->column, int(person::BirthDate));

    PersonRecord changed = stored;
    changed.set(person::Ethnicity, QStringLiteral("61"));
    QCOMPARE(PreparePersonRecord(changed, Codes(), &stored, Today)->message,
             refusal::UnknownCode("民族", "61"));
}

void PersonValuesTest::rowsBelow() {
    PersonRecord record = Minimal();
    record.education = {{"全日制", "21", "408", "某大学", "1998.09", "2002.07"},
                        {"", " ", "", "", "", ""}, // empty: dropped
                        {"在职", "14"}};           // short: filled out
    record.resume = {{"2002.07", "", "某局科员"}};
    record.family = {{"12", "王芳", "1980.1.2", "13", "某校教师"}};
    QVERIFY(!PreparePersonRecord(record, Codes(), nullptr, Today));
    QCOMPARE(record.education.size(), 2);
    QCOMPARE(record.education[0][education::Entered], QStringLiteral("1998-09"));
    QCOMPARE(record.education[1].size(), int(education::ColumnCount));
    QCOMPARE(record.family[0][family::BirthDate], QStringLiteral("1980-01-02"));

    PersonRecord bad = Minimal();
    bad.resume = {{"2002.07", "2004.13", "某局科员"}};
    auto refused = PreparePersonRecord(bad, Codes(), nullptr, Today);
    QVERIFY(refused);
    QCOMPARE(refused->table, personnel::ResumeTable);
    QCOMPARE(refused->row, 0);
    QCOMPARE(refused->column, int(resume::To));
    QCOMPARE(refused->message, refusal::BadDate);

    bad = Minimal();
    bad.family = {{"12", "王芳"}, {"98", "李四"}};
    refused = PreparePersonRecord(bad, Codes(), nullptr, Today);
    QVERIFY(refused);
    QCOMPARE(refused->table, personnel::FamilyTable);
    QCOMPARE(refused->row, 1);
    QCOMPARE(refused->message, refusal::UnknownCode("称谓", "98"));
}

void PersonValuesTest::disagreement_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("birth");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("disagreeing");
    QTest::newRow("both agree") << "11010519491231002X"
                                << "1949.12.31"
                                << "2"
                                << "";
    QTest::newRow("empty agree") << "11010519491231002X"
                                 << ""
                                 << ""
                                 << "";
    QTest::newRow("month agrees") << "11010519491231002X"
                                  << "1949-12"
                                  << "2"
                                  << "";
    QTest::newRow("date") << "11010519491231002X"
                          << "1949-12-30"
                          << "2"
                          << "出生日期";
    QTest::newRow("sex") << "11010519491231002X"
                         << ""
                         << "1"
                         << "性别";
    QTest::newRow("both") << "110105491231002"
                          << "1950-01-01"
                          << "1"
                          << "出生日期 性别";
    QTest::newRow("invalid number") << "110105194912310021"
                                    << "1950-01-01"
                                    << "1"
                                    << "";
}

void PersonValuesTest::disagreement() {
    QFETCH(QString, number);
    QFETCH(QString, birth);
    QFETCH(QString, sex);
    QFETCH(QString, disagreeing);
    PersonRecord record = Minimal();
    record.set(person::CitizenNumber, number);
    record.set(person::BirthDate, birth);
    record.set(person::Sex, sex);
    QStringList names;
    for (person::Column c : DisagreeingWithCitizenNumber(record))
        names << PersonColumns()[c].name;
    QCOMPARE(names.join(QLatin1Char(' ')), disagreeing);
}

void PersonValuesTest::takeFromCitizenNumber() {
    PersonRecord record = Minimal();
    record.set(person::CitizenNumber, QStringLiteral("440524188001010014"));
    record.set(person::Sex, QStringLiteral("2"));
    TakeFromCitizenNumber(record, false);
    QCOMPARE(record.value(person::BirthDate), QStringLiteral("1880-01-01"));
    QCOMPARE(record.value(person::Sex), QStringLiteral("2"));
    TakeFromCitizenNumber(record, true);
    QCOMPARE(record.value(person::Sex), QStringLiteral("1"));
}

QTEST_GUILESS_MAIN(PersonValuesTest)
#include "test_person_values.moc"
