// "状态" and "最近登录" of 工号管理 worked out from a personnel row: the order of the
// rules, the lenient reading of stored values, and the local time.
#include "AccountStatus.h"

#include <QtTest>
#include <ctime>

namespace {
const QDateTime Now = QDateTime(QDate(2026, 12, 17), QTime(15, 0), Qt::UTC);
const QString Hash = QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA");
} // namespace

class AccountStatusTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // China Standard Time, UTC+8 all year, whatever the machine's zone.
        qputenv("TZ", "CST-8");
        tzset();
    }

    void status_data() {
        QTest::addColumn<QVariant>("password");
        QTest::addColumn<QVariant>("mustChange");
        QTest::addColumn<QVariant>("failures");
        QTest::addColumn<QVariant>("waitUntil");
        QTest::addColumn<bool>("passwordKnown");
        QTest::addColumn<QString>("status");
        const QVariant none;
        const QVariant past = QStringLiteral("2026-12-17T14:59:59.999Z");
        const QVariant future = QStringLiteral("2026-12-17T15:00:30.000Z");
        // clang-format off
        QTest::newRow("plain") << QVariant(Hash) << QVariant(false) << QVariant("0") << none << true << "正常";
        QTest::newRow("no state columns") << QVariant(Hash) << none << none << none << true << "正常";
        QTest::newRow("empty password") << QVariant() << none << none << none << true << "无口令";
        QTest::newRow("empty text password") << QVariant("") << none << none << none << true << "无口令";
        QTest::newRow("no password before the lock") << QVariant() << QVariant(true) << QVariant("20") << future << true << "无口令";
        QTest::newRow("must change") << QVariant(Hash) << QVariant(true) << QVariant("0") << none << true << "须改口令";
        QTest::newRow("must change, as text") << QVariant(Hash) << QVariant("True") << none << none << true << "须改口令";
        QTest::newRow("19 failures, wait over") << QVariant(Hash) << QVariant(false) << QVariant("19") << past << true << "正常";
        QTest::newRow("20 failures: locked") << QVariant(Hash) << QVariant(false) << QVariant("20") << none << true << "已锁定";
        QTest::newRow("locked before must change") << QVariant(Hash) << QVariant(true) << QVariant("25") << none << true << "已锁定";
        QTest::newRow("a real count") << QVariant(Hash) << none << QVariant(" 20.0 ") << none << true << "已锁定";
        QTest::newRow("a count that is no number") << QVariant(Hash) << none << QVariant("许多") << none << true << "正常";
        QTest::newRow("a wait still running") << QVariant(Hash) << QVariant(false) << QVariant("5") << future << true << "已锁定";
        QTest::newRow("a wait over, must change") << QVariant(Hash) << QVariant(true) << QVariant("5") << past << true << "须改口令";
        QTest::newRow("a wait that is no time") << QVariant(Hash) << none << QVariant("5") << QVariant("明天") << true << "正常";
        QTest::newRow("password not given by the store") << QVariant() << QVariant(false) << QVariant("0") << none << false << "正常";
        QTest::newRow("not given, locked") << QVariant() << none << QVariant("20") << none << false << "已锁定";
        // clang-format on
    }
    void status() {
        QFETCH(QVariant, password);
        QFETCH(QVariant, mustChange);
        QFETCH(QVariant, failures);
        QFETCH(QVariant, waitUntil);
        QFETCH(bool, passwordKnown);
        QFETCH(QString, status);
        QCOMPARE(AccountStatusText({password, mustChange, failures, waitUntil, passwordKnown}, Now),
                 status);
    }

    void localTime_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("UTC to local") << QVariant("2026-12-17T15:32:36.123Z") << "2026-12-17 23:32";
        QTest::newRow("past midnight")
            << QVariant("2026-12-31T16:05:00.000Z") << "2027-01-01 00:05";
        QTest::newRow("no value") << QVariant() << "";
        QTest::newRow("no time: as stored") << QVariant("昨天") << "昨天";
    }
    void localTime() {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QCOMPARE(LocalTimeText(stored), shown);
    }
};

QTEST_GUILESS_MAIN(AccountStatusTest)
#include "test_account_status.moc"
