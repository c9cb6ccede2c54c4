#include "DictionaryLookup.h"
#include "ShippedDictionaries.h"

#include <QTest>

class DictionaryLookupTest : public QObject {
    Q_OBJECT
private slots:
    void typed_data();
    void typed();
    void retired();
};

void DictionaryLookupTest::typed_data() {
    QTest::addColumn<QString>("dictionary");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("code"); // empty: none
    QTest::newRow("code") << "民族"
                          << "01"
                          << "01";
    QTest::newRow("full-width code") << "民族" << QStringLiteral("０３") << "03";
    QTest::newRow("name") << "民族"
                          << " 回族 "
                          << "03";
    QTest::newRow("initials") << "民族"
                              << "WWEZ"
                              << "05";
    QTest::newRow("initials of several") << "民族"
                                         << "hz"
                                         << ""; // 汉族, 回族
    QTest::newRow("nothing") << "民族"
                             << "火星族"
                             << "";
    QTest::newRow("empty") << "民族"
                           << ""
                           << "";
}

void DictionaryLookupTest::typed() {
    QFETCH(QString, dictionary);
    QFETCH(QString, typed);
    QFETCH(QString, code);
    const DictionaryEntry *entry =
        EntryForTyped(ShippedDictionaryNamed(dictionary)->entries, typed);
    QCOMPARE(entry ? entry->code : QString(), code);
}

// A retired entry is found by its code, never by a name or initials an entry in use shares.
void DictionaryLookupTest::retired() {
    const auto entry = [](const char *code, const char *name, bool retired) {
        DictionaryEntry e;
        e.dictionary = QStringLiteral("人员类别");
        e.code = QString::fromUtf8(code);
        e.name = QString::fromUtf8(name);
        e.initials = QStringLiteral("gy");
        e.retired = retired;
        return e;
    };
    const QVector<DictionaryEntry> entries = {entry("1", "雇员", true), entry("2", "雇员", false),
                                              entry("3", "雇佣", true)};
    QCOMPARE(EntryForTyped(entries, QStringLiteral("1"))->code, QStringLiteral("1"));
    QCOMPARE(EntryForTyped(entries, QStringLiteral("雇员"))->code, QStringLiteral("2"));
    QCOMPARE(EntryForTyped(entries, QStringLiteral("gy"))->code, QStringLiteral("2"));
    QCOMPARE(EntryForTyped(entries, QStringLiteral("雇佣"))->code, QStringLiteral("3"));
}

QTEST_GUILESS_MAIN(DictionaryLookupTest)
#include "test_dictionary_lookup.moc"
