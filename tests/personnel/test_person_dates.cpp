#include "PersonDates.h"

#include <QTest>

class PersonDatesTest : public QObject {
    Q_OBJECT
private slots:
    void typed_data();
    void typed();
    void imported_data();
    void imported();
    void serial_data();
    void serial();
    void shown();
    void age_data();
    void age();
};

void PersonDatesTest::typed_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // "!" for refused
    QTest::newRow("dots") << "1949.12.31"
                          << "1949-12-31";
    QTest::newRow("dashes") << "1949-12-31"
                            << "1949-12-31";
    QTest::newRow("slashes, one digit") << "2001/2/3"
                                        << "2001-02-03";
    QTest::newRow("eight digits") << "19491231"
                                  << "1949-12-31";
    QTest::newRow("month, dots") << "1949.12"
                                 << "1949-12";
    QTest::newRow("month, dash") << "1949-01"
                                 << "1949-01";
    QTest::newRow("full-width, blanks") << QStringLiteral(" １９４９．１２．３１ ") << "1949-12-31";
    QTest::newRow("leap day") << "2024.02.29"
                              << "2024-02-29";
    QTest::newRow("empty") << "  "
                           << "";
    QTest::newRow("no such day") << "2023.02.30"
                                 << "!";
    QTest::newRow("not a leap year") << "1900.02.29"
                                     << "!";
    QTest::newRow("month 13") << "2023.13"
                              << "!";
    QTest::newRow("mixed marks") << "2023.02-03"
                                 << "!";
    QTest::newRow("two-digit year") << "49.12.31"
                                    << "!";
    QTest::newRow("seven digits") << "1949123"
                                  << "!";
    QTest::newRow("year alone") << "1949"
                                << "!";
    QTest::newRow("words") << "昨天"
                           << "!";
    QTest::newRow("chinese, typed") << QStringLiteral("1949年12月31日") << "!";
}

void PersonDatesTest::typed() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    const auto result = StoredDateFromTyped(typed);
    if (stored == QLatin1String("!"))
        QVERIFY(!result);
    else
        QCOMPARE(result.value_or(QStringLiteral("!")), stored);
}

void PersonDatesTest::imported_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::newRow("typed forms too") << "1949.12.31"
                                     << "1949-12-31";
    QTest::newRow("chinese day") << QStringLiteral("1949年12月31日") << "1949-12-31";
    QTest::newRow("chinese, one digit") << QStringLiteral("2001年2月3日") << "2001-02-03";
    QTest::newRow("chinese month") << QStringLiteral("2001年2月") << "2001-02";
    QTest::newRow("chinese, no such day") << QStringLiteral("2023年2月30日") << "!";
    QTest::newRow("chinese, day without 日") << QStringLiteral("2023年2月3") << "!";
}

void PersonDatesTest::imported() {
    QFETCH(QString, text);
    QFETCH(QString, stored);
    const auto result = StoredDateFromImported(text);
    if (stored == QLatin1String("!"))
        QVERIFY(!result);
    else
        QCOMPARE(result.value_or(QStringLiteral("!")), stored);
}

void PersonDatesTest::serial_data() {
    QTest::addColumn<double>("serial");
    QTest::addColumn<bool>("system1904");
    QTest::addColumn<QString>("stored");
    QTest::newRow("first day") << 1.0 << false << "1900-01-01";
    QTest::newRow("before the false leap day") << 59.0 << false << "1900-02-28";
    QTest::newRow("the false leap day") << 60.0 << false << "!";
    QTest::newRow("after it") << 61.0 << false << "1900-03-01";
    QTest::newRow("a time of day") << 18264.75 << false << "1950-01-01";
    QTest::newRow("recent") << 45292.0 << false << "2024-01-01";
    QTest::newRow("zero") << 0.0 << false << "!";
    QTest::newRow("negative") << -3.0 << false << "!";
    QTest::newRow("past 9999") << 3000000.0 << false << "!";
    QTest::newRow("not a number") << qQNaN() << false << "!";
    QTest::newRow("1904 zero") << 0.0 << true << "1904-01-01";
    QTest::newRow("1904 recent") << 43830.0 << true << "2024-01-01";
}

void PersonDatesTest::serial() {
    QFETCH(double, serial);
    QFETCH(bool, system1904);
    QFETCH(QString, stored);
    const auto result = StoredDateFromSerial(serial, system1904);
    if (stored == QLatin1String("!"))
        QVERIFY(!result);
    else
        QCOMPARE(result.value_or(QStringLiteral("!")), stored);
}

void PersonDatesTest::shown() {
    QCOMPARE(ShownDate(QStringLiteral("1949-12-31")), QStringLiteral("1949.12.31"));
    QCOMPARE(ShownDate(QStringLiteral("1949-12")), QStringLiteral("1949.12"));
    QCOMPARE(ShownDate(QString()), QString());
    // Something stored before the rules, shown as it is, not lost.
    QCOMPARE(ShownDate(QStringLiteral("49年冬")), QStringLiteral("49年冬"));
    QVERIFY(IsStoredMonth(QStringLiteral("1949-12")));
    QVERIFY(!IsStoredMonth(QStringLiteral("1949-13")));
    QVERIFY(!IsStoredMonth(QStringLiteral("1949-12-31")));
}

void PersonDatesTest::age_data() {
    QTest::addColumn<QString>("birth");
    QTest::addColumn<QDate>("on");
    QTest::addColumn<int>("age");
    QTest::newRow("the day before") << "1980-06-15" << QDate(2020, 6, 14) << 39;
    QTest::newRow("the birthday") << "1980-06-15" << QDate(2020, 6, 15) << 40;
    QTest::newRow("leap day, non-leap year") << "2000-02-29" << QDate(2001, 2, 28) << 0;
    QTest::newRow("leap day, March") << "2000-02-29" << QDate(2001, 3, 1) << 1;
    QTest::newRow("month only") << "1980-06" << QDate(2020, 6, 1) << 40;
    QTest::newRow("not yet born") << "2030-01-01" << QDate(2020, 1, 1) << -1;
    QTest::newRow("unknown") << "" << QDate(2020, 1, 1) << -1;
}

void PersonDatesTest::age() {
    QFETCH(QString, birth);
    QFETCH(QDate, on);
    QFETCH(int, age);
    QCOMPARE(AgeOn(birth, on), age);
}

QTEST_GUILESS_MAIN(PersonDatesTest)
#include "test_person_dates.moc"
