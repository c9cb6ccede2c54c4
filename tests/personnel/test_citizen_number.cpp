#include "CitizenNumber.h"

#include <QTest>

class CitizenNumberTest : public QObject {
    Q_OBJECT
private slots:
    void stored_data();
    void stored();
    void whatItTells_data();
    void whatItTells();
    void masked_data();
    void masked();
};

const QDate Today(2026, 12, 18);

// A number whose check character is right for its digits, whatever the date.
static QString WithCheck(const QString &digits17) {
    return digits17 + CitizenCheckCharacter(digits17);
}

void CitizenNumberTest::stored_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // "!" for refused
    QTest::newRow("valid, X") << "11010519491231002X"
                              << "11010519491231002X";
    QTest::newRow("valid, digit") << "440524188001010014"
                                  << "440524188001010014";
    QTest::newRow("lower-case x") << "11010519491231002x"
                                  << "11010519491231002X";
    QTest::newRow("full-width, blanks")
        << QStringLiteral(" １１０１０５１９４９１２３１００２ｘ ") << "11010519491231002X";
    QTest::newRow("unknown region")
        << WithCheck("99999919800101001") << WithCheck("99999919800101001");
    QTest::newRow("fifteen digits") << "110105491231002"
                                    << "11010519491231002X";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("wrong check") << "110105194912310021"
                                 << "!";
    QTest::newRow("17 characters") << "11010519491231002"
                                   << "!";
    QTest::newRow("19 characters") << "11010519491231002X1"
                                   << "!";
    QTest::newRow("letter inside") << "1101051949123100AX"
                                   << "!";
    QTest::newRow("X in 15 digits") << "11010549123100X"
                                    << "!";
    // The wrong dates carry the right check character: only the date refuses them.
    QTest::newRow("no such day") << WithCheck("11010520230230001") << "!";
    QTest::newRow("15 digits, no such day") << "110105490230002"
                                            << "!";
    QTest::newRow("born tomorrow") << WithCheck("11010520261219001") << "!";
    QTest::newRow("born today") << WithCheck("11010520261218001") << WithCheck("11010520261218001");
}

void CitizenNumberTest::stored() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    const auto result = StoredCitizenNumber(typed, Today);
    if (stored == QLatin1String("!")) {
        QVERIFY(!result);
        QVERIFY(!IsValidCitizenNumber(typed, Today));
    } else {
        QVERIFY(result);
        QCOMPARE(*result, stored);
    }
}

void CitizenNumberTest::whatItTells_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<QString>("sex");
    QTest::newRow("woman") << "11010519491231002X" << QDate(1949, 12, 31) << "2";
    QTest::newRow("man") << "440524188001010014" << QDate(1880, 1, 1) << "1";
    QTest::newRow("fifteen digits") << "110105491231003" << QDate(1949, 12, 31) << "1";
    QTest::newRow("invalid") << "110105194912310021" << QDate() << "";
}

void CitizenNumberTest::whatItTells() {
    QFETCH(QString, number);
    QFETCH(QDate, birth);
    QFETCH(QString, sex);
    QCOMPARE(BirthDateOfCitizenNumber(number), birth);
    QCOMPARE(SexCodeOfCitizenNumber(number), sex);
}

void CitizenNumberTest::masked_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("shown");
    QTest::newRow("18") << "11010519491231002X"
                        << "110105********002X";
    QTest::newRow("15") << "110105491231002"
                        << "110105*****1002";
    QTest::newRow("short") << "12345"
                           << "*****";
    QTest::newRow("empty") << ""
                           << "";
}

void CitizenNumberTest::masked() {
    QFETCH(QString, number);
    QFETCH(QString, shown);
    QCOMPARE(MaskedCitizenNumber(number), shown);
}

QTEST_GUILESS_MAIN(CitizenNumberTest)
#include "test_citizen_number.moc"
