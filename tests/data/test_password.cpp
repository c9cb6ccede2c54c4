// The "口令" column: Argon2id hash strings, checked exactly. Each hash or check of a hash
// costs about 140 ms, so the cases share one hash.

#include "Password.h"

#include <QTest>
#include <sodium.h>

Q_DECLARE_METATYPE(StoredPassword)

namespace {
// A real hash of "Secret1" made with other settings than ours.
QString HashWith(int (*hash)(char *, const char *, unsigned long long, unsigned long long, size_t),
                 unsigned long long passes, size_t memoryBytes) {
    char out[crypto_pwhash_STRBYTES] = {};
    if (hash(out, "Secret1", 7, passes, memoryBytes) != 0)
        return QStringLiteral("<hashing failed>");
    return QString::fromLatin1(out);
}

const QString kSaltAndHash = QStringLiteral("$c29tZXNhbHRzb21lc2FsdA$"
                                            "x8Kq0pbG6Pt3YkF6hB2xGmU9b3dQWq7tF2nCwJY5Qk0");
QString Settings(const char *settings) {
    return QStringLiteral("$argon2id$v=19$") + QLatin1String(settings) + kSaltAndHash;
}
} // namespace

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

    // The settings a stored string asks for are read before anything is hashed: a string
    // outside the bounds matches nothing at once. Were it hashed, the costly rows would
    // run for years or take gigabytes here.
    void hashSettingsBounded_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<StoredPassword>("kind");
        using K = StoredPassword;
        QTest::newRow("ours") << Settings("m=65536,t=2,p=1") << K::Hash;
        QTest::newRow("least memory, one pass") << Settings("m=65536,t=1,p=1") << K::Hash;
        QTest::newRow("most of each") << Settings("m=1048576,t=10,p=8") << K::Hash;
        QTest::newRow("passes near 2^32") << Settings("m=65536,t=4294967295,p=1") << K::Unusable;
        QTest::newRow("11 passes") << Settings("m=65536,t=11,p=1") << K::Unusable;
        QTest::newRow("no pass") << Settings("m=65536,t=0,p=1") << K::Unusable;
        QTest::newRow("2 GiB") << Settings("m=2097152,t=2,p=1") << K::Unusable;
        QTest::newRow("1 GiB and 1 KiB") << Settings("m=1048577,t=2,p=1") << K::Unusable;
        QTest::newRow("below the interactive memory") << Settings("m=65535,t=2,p=1") << K::Unusable;
        QTest::newRow("no lane") << Settings("m=65536,t=2,p=0") << K::Unusable;
        QTest::newRow("9 lanes") << Settings("m=65536,t=2,p=9") << K::Unusable;
        QTest::newRow("digits past 64 bits")
            << Settings("m=65536,t=18446744073709551618,p=1") << K::Unusable;
        QTest::newRow("leading zero") << Settings("m=065536,t=2,p=1") << K::Unusable;
        QTest::newRow("sign") << Settings("m=+65536,t=2,p=1") << K::Unusable;
        QTest::newRow("settings reordered") << Settings("t=2,m=65536,p=1") << K::Unusable;
        QTest::newRow("setting missing") << Settings("m=65536,t=2") << K::Unusable;
        QTest::newRow("extra setting") << Settings("m=65536,t=2,p=1,x=1") << K::Unusable;
        QTest::newRow("Argon2i") << "$argon2i$v=19$m=65536,t=2,p=1" + kSaltAndHash << K::Unusable;
        QTest::newRow("Argon2d") << "$argon2d$v=19$m=65536,t=2,p=1" + kSaltAndHash << K::Unusable;
        QTest::newRow("older version")
            << "$argon2id$v=16$m=65536,t=2,p=1" + kSaltAndHash << K::Unusable;
        QTest::newRow("no version") << "$argon2id$m=65536,t=2,p=1" + kSaltAndHash << K::Unusable;
        QTest::newRow("upper case")
            << "$ARGON2ID$v=19$m=65536,t=2,p=1" + kSaltAndHash << K::Unusable;
        QTest::newRow("no salt") << "$argon2id$v=19$m=65536,t=2,p=1$$abc" << K::Unusable;
        QTest::newRow("no hash") << Settings("m=65536,t=2,p=1").chopped(43) << K::Unusable;
        QTest::newRow("third part") << Settings("m=65536,t=2,p=1") + "$abc" << K::Unusable;
        QTest::newRow("padding") << Settings("m=65536,t=2,p=1") + "=" << K::Unusable;
        QTest::newRow("blank at the end") << Settings("m=65536,t=2,p=1") + " " << K::Unusable;
        QTest::newRow("NUL inside")
            << Settings("m=65536,t=2,p=1").replace("c29", QString("c") + QChar(0) + "9")
            << K::Unusable;
        QTest::newRow("not ASCII")
            << Settings("m=65536,t=2,p=1").replace("c29", "口29") << K::Unusable;
        QTest::newRow("empty") << "" << K::None;
        QTest::newRow("blank") << " " << K::Unusable;
    }
    void hashSettingsBounded() {
        QFETCH(QString, stored);
        QFETCH(StoredPassword, kind);
        QCOMPARE(ClassifyStoredPassword(stored), kind);
        if (kind == StoredPassword::Unusable)
            QVERIFY(!VerifyPassword(stored, QStringLiteral("Secret1")));
    }

    // Real hashes of the password: the bounds, not a failing check, refuse those outside.
    void realHashesOfOtherSettings_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("matches");
        const size_t interactive = crypto_pwhash_MEMLIMIT_INTERACTIVE;
        QTest::newRow("Argon2id, one pass")
            << HashWith(crypto_pwhash_argon2id_str, 1, interactive) << true;
        QTest::newRow("Argon2id, three passes")
            << HashWith(crypto_pwhash_argon2id_str, 3, interactive) << true;
        QTest::newRow("Argon2id, half the memory")
            << HashWith(crypto_pwhash_argon2id_str, 2, interactive / 2) << false;
        QTest::newRow("Argon2i") << HashWith(crypto_pwhash_argon2i_str, 3, interactive) << false;
    }
    void realHashesOfOtherSettings() {
        QFETCH(QString, stored);
        QFETCH(bool, matches);
        QVERIFY2(stored.startsWith('$'), qPrintable(stored));
        QCOMPARE(VerifyPassword(stored, QStringLiteral("Secret1")), matches);
        QCOMPARE(ClassifyStoredPassword(stored),
                 matches ? StoredPassword::Hash : StoredPassword::Unusable);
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
