#include "CitizenNumber.h"
#include "ColumnTypes.h"
#include "DemoPeople.h"
#include "PersonValues.h"
#include "ShippedDictionaries.h"

#include <QSet>
#include <QTest>

class DemoPeopleTest : public QObject {
    Q_OBJECT
private slots:
    void believableAndStorable();
    void sameEveryTime();
};

void DemoPeopleTest::believableAndStorable() {
    const DemoPersonnel demo = MakeDemoPersonnel();
    KnownCodes codes;
    for (const ShippedDictionary &d : ShippedDictionaries())
        for (const DictionaryEntry &e : d.entries)
            codes.add(e);
    QSet<QString> departments;
    for (const DictionaryEntry &e : demo.departments) {
        codes.add(e);
        departments.insert(e.code);
        QCOMPARE(e.source, dictionary::OwnSource);
        QVERIFY(e.parentCode.isEmpty() || departments.contains(e.parentCode));
    }
    QVERIFY(demo.people.size() >= 25 && demo.people.size() <= 40);
    QSet<QString> fileNos, numbers, used;
    int outsideGbk = 0, withFamily = 0;
    for (const PersonRecord &person : demo.people) {
        PersonRecord again = person;
        const auto refused = PreparePersonRecord(again, codes, nullptr, QDate(2026, 1, 1));
        QVERIFY2(!refused,
                 refused ? qPrintable(person.value(person::Name) + refused->message) : "");
        // Ready to store as it is: the rules change nothing.
        QCOMPARE(again.values, person.values);
        QVERIFY(IsValidCitizenNumber(person.value(person::CitizenNumber)));
        QVERIFY(DisagreeingWithCitizenNumber(person).isEmpty());
        QVERIFY(!person.value(person::PinyinInitials).isEmpty());
        QVERIFY(!person.education.isEmpty() && !person.resume.isEmpty());
        fileNos.insert(person.value(person::FileNo).toLower());
        numbers.insert(person.value(person::CitizenNumber));
        used.insert(person.value(person::Department));
        outsideGbk += !IsGbkText(person.value(person::Name));
        withFamily += !person.family.isEmpty();
    }
    QCOMPARE(fileNos.size(), demo.people.size());
    QCOMPARE(numbers.size(), demo.people.size());
    QVERIFY(outsideGbk >= 1);
    QCOMPARE(withFamily, demo.people.size());
    QVERIFY(used.size() >= 3);
}

void DemoPeopleTest::sameEveryTime() {
    const DemoPersonnel a = MakeDemoPersonnel();
    const DemoPersonnel b = MakeDemoPersonnel();
    QCOMPARE(a.people.size(), b.people.size());
    for (int i = 0; i < a.people.size(); ++i) {
        QCOMPARE(a.people[i].values, b.people[i].values);
        QCOMPARE(a.people[i].family, b.people[i].family);
    }
}

QTEST_GUILESS_MAIN(DemoPeopleTest)
#include "test_demo_people.moc"
