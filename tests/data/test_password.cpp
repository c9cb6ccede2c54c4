// The "口令" column: Argon2id hash strings, checked exactly. Each hash or check of a hash
// costs about 140 ms, so the cases share one hash.

#include "Password.h"

#include <QTest>

class Passwords : public QObject {
    Q_OBJECT

private:
    QString hash_; // of "Secret1"

private slots:
    void initTestCase() {
        hash_ = HashPassword(QStringLiteral("Secret1"));
        QVERIFY2(hash_.startsWith(QStringLiteral("$argon2id$")), qPrintable(hash_));
        QVERIFY(!hash_.contains(QStringLiteral("Secret1")));
    }

    void verify_data() {
        QTest::addColumn<QString>("stored"); // "<hash>" stands for the hash of "Secret1"
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        QTest::newRow("the password") << "<hash>"
                                      << "Secret1" << true;
        QTest::newRow("other letter case") << "<hash>"
                                           << "secret1" << false;
        QTest::newRow("trailing blank") << "<hash>"
                                        << "Secret1 " << false;
        QTest::newRow("empty typed") << "<hash>"
                                     << "" << false;
        QTest::newRow("empty stored, empty typed") << ""
                                                   << "" << true;
        QTest::newRow("empty stored, blank typed") << ""
                                                   << " " << false;
        QTest::newRow("empty stored, text typed") << ""
                                                  << "x" << false;
        QTest::newRow("plain text stored") << "Secret1"
                                           << "Secret1" << false;
        QTest::newRow("hash with a tail") << "<hash>+tail"
                                          << "Secret1" << false;
        QTest::newRow("cut hash") << "<hash>-cut"
                                  << "Secret1" << false;
        QTest::newRow("over-long value") << QString(4000, QChar(u'$')) << "" << false;
        QTest::newRow("hash padded past the buffer") << "<hash>+pad"
                                                     << "Secret1" << false;
    }
    void verify() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        if (stored == "<hash>")
            stored = hash_;
        else if (stored == "<hash>+tail")
            stored = hash_ + QStringLiteral("x");
        else if (stored == "<hash>-cut")
            stored = hash_.left(hash_.size() - 4);
        else if (stored == "<hash>+pad") // the hash, then NULs up to well past STRBYTES
            stored = hash_ + QString(200, QChar(0));
        QCOMPARE(VerifyPassword(stored, typed), matches);
    }

    void chinesePasswordAndFreshSalt() {
        const QString password = QStringLiteral("口令 Ab1");
        const QString first = HashPassword(password);
        QVERIFY(first != HashPassword(password)); // each hash has its own salt
        QVERIFY(VerifyPassword(first, password));
        QVERIFY(!VerifyPassword(first, QStringLiteral("口令 ab1")));
    }
};

QTEST_GUILESS_MAIN(Passwords)
#include "test_password.moc"
