// The new-password rules: which rule refuses first, the strength bands the bar shows, and
// the messages the windows show for each refusal.
#include "PasswordPolicy.h"

#include <QTest>

Q_DECLARE_METATYPE(PasswordRefusal)

namespace {
// Twelve characters without a pattern: about 75 bits.
const QString kRandom = QStringLiteral("b7#Kq9!mZ2xw");

QString Repeated(const QString &part, int length) {
    QString text;
    while (text.size() < length)
        text += part;
    return text.left(length);
}

// 1,000 characters with no word and no repeat the estimator would find.
QString LongRandom() {
    const QString alphabet =
        QStringLiteral("abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789!@#$%");
    QString text;
    quint32 state = 12345;
    for (int i = 0; i < 1000; ++i) {
        state = state * 1103515245u + 12345u;
        text += alphabet[int((state >> 16) % quint32(alphabet.size()))];
    }
    return text;
}
} // namespace

class TestPasswordPolicy : public QObject {
    Q_OBJECT

private slots:
    void firstRefusal_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("jobNo");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("old"); // null: the old password was not typed
        QTest::addColumn<PasswordRefusal>("refusal");

        using R = PasswordRefusal;
        const QString jobNo = QStringLiteral("A001"), name = QStringLiteral("张三");
        // The operator A001 张三, who did not type the old password.
        auto add = [&](const char *row, const QString &password, const QString &confirmation,
                       R refusal, const QVariant &old = {}) {
            QTest::newRow(row) << password << confirmation << jobNo << name << old << refusal;
        };
        auto same = [&](const char *row, const QString &password, R refusal,
                        const QVariant &old = {}) { add(row, password, password, refusal, old); };
        auto other = [&](const char *row, const QString &password, const QString &otherJobNo,
                         const QString &otherName, R refusal) {
            QTest::newRow(row) << password << password << otherJobNo << otherName << QVariant()
                               << refusal;
        };
        const QString old = QStringLiteral("Secret1-admin");

        // The order: the confirmation before everything, the length before the rest.
        add("confirmation differs", kRandom, kRandom + "x", R::Mismatch, old);
        add("confirmation differs, short too", "ab", "abc", R::Mismatch, old);
        add("confirmation differs in case only", kRandom, kRandom.toUpper(), R::Mismatch);
        same("7 characters", "Zq7#kLm", R::TooShort);
        same("short and the old one", "ab", R::TooShort, "ab");
        same("8 characters", "Zq7#kLm2", R::None);
        // Characters, not UTF-16 units: four emoji are eight units but four characters.
        same("4 characters in 8 units", QString::fromUtf8("😀🐼🎉🚀"), R::TooShort);
        same("the empty password", "", R::TooShort);

        same("the old one again", old, R::SameAsOld, old);
        same("the old one in other case", "secret1-ADMIN", R::None, old);
        same("the old one, the job number in it", "A001-Secret!x", R::SameAsOld, "A001-Secret!x");
        same("old one not typed", old, R::None);

        same("job number, other case", "xa001Secret!", R::ContainsJobNo);
        same("job number and name", "A001张三Qz9#x", R::ContainsJobNo);
        same("the name", "我是张三Qz9#x", R::ContainsName);
        other("a Latin name, other case", "xMARYjones#9", "A001", "Mary", R::ContainsName);
        other("no job number, no name", kRandom, "", "", R::None);
        // A one-character job number is no word: "1" would refuse every password with a 1.
        other("one-character job number", "Secret1-admin", "1", "", R::None);
        other("blank job number", "Secret  admin9", "  ", "", R::None);

        // The estimate, with the design's figures.
        same("12345678 (1.6 bits)", "12345678", R::TooGuessable);
        same("password", "password", R::TooGuessable);
        same("Secret1-admin (29.5 bits)", "Secret1-admin", R::None);
        same("random 12", kRandom, R::None);
        // The estimator's English dictionaries let these pass (31.5, 26.7, 24.5, 21.7 bits);
        // the common Chinese-user passwords do not.
        same("woaini1314", "woaini1314", R::TooGuessable);
        same("WoAiNi1314!", "WoAiNi1314!", R::TooGuessable);
        same("wangxiaoming", "wangxiaoming", R::TooGuessable);
        same("zhangwei88", "zhangwei88", R::TooGuessable);
        same("5201314a", "5201314a", R::TooGuessable);
        // The job number twice: refused before the estimate (which would refuse it too).
        same("A001A001x", "A001A001x", R::ContainsJobNo);
        same("1,000 characters", LongRandom(), R::None);
        add("1,000 characters, the confirmation one short", LongRandom(), LongRandom().chopped(1),
            R::Mismatch);
        // The estimator reads a C string: a NUL must not hide the characters after it.
        same("a NUL inside", QStringLiteral("ab") + QChar(0) + kRandom, R::None);
    }
    void firstRefusal() {
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, jobNo);
        QFETCH(QString, name);
        QFETCH(QVariant, old);
        QFETCH(PasswordRefusal, refusal);
        const PasswordOwner owner{jobNo, name,
                                  old.isNull() ? std::nullopt : std::optional(old.toString())};
        QCOMPARE(FirstRefusal(password, confirmation, owner), refusal);
        // The bar never shows a refused password as acceptable, nor an acceptable one as
        // refused (the confirmation is not the bar's).
        const bool acceptable = FirstRefusal(password, password, owner) == PasswordRefusal::None;
        QCOMPARE(StrengthBand(password, owner) >= 2, acceptable);
    }

    void entropyWithOwnWords() {
        // The job number as a word of its own: "A001A001x" is 28.6 bits without it.
        const PasswordOwner owner{QStringLiteral("A001"), QString(), std::nullopt};
        QVERIFY(EstimatedEntropyBits(QStringLiteral("A001A001x"), {}) >=
                PasswordRules::MinimumEntropyBits);
        QVERIFY(EstimatedEntropyBits(QStringLiteral("A001A001x"), owner) <
                PasswordRules::MinimumEntropyBits);
    }

    void strengthBand_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("band");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("12345678") << "12345678" << 0;
        QTest::newRow("woaini1314") << "woaini1314" << 0;
        QTest::newRow("short but random") << "Zq7#" << 1; // refused: at most 1
        QTest::newRow("the name in it") << "张三b7#Kq9!mZ2xw" << 1;
        QTest::newRow("Secret1-admin") << "Secret1-admin" << 3;
        QTest::newRow("random 12") << kRandom << 4;
        QTest::newRow("1,000 characters") << LongRandom() << 4;
        QTest::newRow("1,000 times a") << Repeated("a", 1000) << 2;
    }
    void strengthBand() {
        QFETCH(QString, password);
        QFETCH(int, band);
        const PasswordOwner owner{QStringLiteral("A001"), QStringLiteral("张三"), std::nullopt};
        QCOMPARE(StrengthBand(password, owner), band);
    }

    void messages_data() {
        QTest::addColumn<PasswordRefusal>("refusal");
        QTest::addColumn<QString>("message");
        const QString guessable = QStringLiteral("新口令太容易被猜到，请换一个!");
        QTest::newRow("none") << PasswordRefusal::None << QString();
        QTest::newRow("mismatch") << PasswordRefusal::Mismatch << "两次输入的新口令不一致!";
        QTest::newRow("short") << PasswordRefusal::TooShort << "新口令至少要 8 个字符!";
        QTest::newRow("old") << PasswordRefusal::SameAsOld << guessable;
        QTest::newRow("job number") << PasswordRefusal::ContainsJobNo << guessable;
        QTest::newRow("name") << PasswordRefusal::ContainsName << guessable;
        QTest::newRow("estimate") << PasswordRefusal::TooGuessable << guessable;
    }
    void messages() {
        QFETCH(PasswordRefusal, refusal);
        QFETCH(QString, message);
        QCOMPARE(RefusalMessage(refusal), message);
    }
};

QTEST_APPLESS_MAIN(TestPasswordPolicy)
#include "test_password_policy.moc"
