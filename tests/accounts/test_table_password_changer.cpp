// The password change on the table files: the old password checked against the
// operator's row, the new hash stored with a compare-and-set against the value checked,
// and what another workstation's change or a busy file does to it.
#include "Exceptions.h"
#include "Password.h"
#include "Schema.h"
#include "Table.h"
#include "TablePasswordChanger.h"
#include "TempDataDir.h"

#include <QTest>
#include <memory>

Q_DECLARE_METATYPE(PasswordChanger::Outcome)

namespace {
const QString kOld = QStringLiteral("Old-Pass-1");
const QString kNew = QStringLiteral("New-Pass-99");
} // namespace

class TestTablePasswordChanger : public QObject {
    Q_OBJECT
    std::unique_ptr<TempDataDir> data;
    QString oldHash, otherHash; // hashed once: each hash takes a noticeable time

    QString StoredOf(const QString &jobNo) const {
        const auto rows =
            data->Rows(PersonnelTable(), "SELECT 口令 FROM 人员 WHERE 编号 = ?", {jobNo});
        return rows.isEmpty() ? QString() : rows.front().front().toString();
    }
    // Another workstation's table object writes "口令" of the operator's row.
    void WriteElsewhere(const QString &jobNo, const QString &stored) {
        TTable other(QStringLiteral("Other"));
        other.SetDatabaseName(data->Path());
        other.SetTableName(PersonnelTable().FileName());
        other.Open();
        QVERIFY(other.Locate(Col::JobNo, jobNo, loCaseInsensitive));
        other.Edit();
        other.FieldByName(Col::Password).SetAsString(stored);
        other.Post();
    }

private slots:
    void initTestCase() {
        oldHash = HashPassword(kOld);
        otherHash = HashPassword(QStringLiteral("Other-Pass-2"));
    }
    void init() {
        data = std::make_unique<TempDataDir>();
        data->AddOperatorStored("A01", oldHash, "张三", "L1", "经理");
        data->AddOperatorStored("B02", otherHash, "李四", "L2", "职员");
    }
    void cleanup() { data.reset(); }

    void passwordMatches_data() {
        QTest::addColumn<QString>("jobNo");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        QTest::newRow("the password") << "A01" << kOld << true;
        QTest::newRow("job number in other case") << "a01" << kOld << true;
        QTest::newRow("password in other case") << "A01" << kOld.toLower() << false;
        QTest::newRow("empty") << "A01" << QString() << false;
        QTest::newRow("another operator's") << "A01"
                                            << "Other-Pass-2" << false;
        QTest::newRow("no such operator") << "Z99" << kOld << false;
    }
    void passwordMatches() {
        QFETCH(QString, jobNo);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        TablePasswordChanger changer(data->Path(), jobNo);
        QCOMPARE(changer.PasswordMatches(typed), matches);
        // Only a match allows a store.
        if (!matches)
            QVERIFY_THROWS_EXCEPTION(Exception, changer.StorePassword(kNew));
    }

    void storeReplacesOnlyTheOperatorsHash() {
        TablePasswordChanger changer(data->Path(), QStringLiteral("a01"));
        QVERIFY(changer.PasswordMatches(kOld));
        QCOMPARE(changer.StorePassword(kNew), PasswordChanger::Outcome::Changed);
        QVERIFY(VerifyPassword(StoredOf("A01"), kNew));
        QVERIFY(!VerifyPassword(StoredOf("A01"), kOld));
        QCOMPARE(StoredOf("B02"), otherHash);
        QCOMPARE(data->Rows(PersonnelTable()).size(), 2);
        // The new value is the one matched now: a further change needs no new check.
        QCOMPARE(changer.StorePassword(QStringLiteral("Third-Pass-3")),
                 PasswordChanger::Outcome::Changed);
        QVERIFY(VerifyPassword(StoredOf("A01"), QStringLiteral("Third-Pass-3")));
    }

    void sameAsOldStoresNothing() {
        TablePasswordChanger changer(data->Path(), QStringLiteral("A01"));
        QVERIFY(changer.PasswordMatches(kOld));
        QCOMPARE(changer.StorePassword(kOld), PasswordChanger::Outcome::SameAsOld);
        QCOMPARE(StoredOf("A01"), oldHash);
    }

    // Between the check and the store another workstation changes the row: nothing is
    // stored over its change.
    void changedMeanwhile_data() {
        QTest::addColumn<int>("meanwhile");
        QTest::newRow("another table object sets a password") << 0;
        QTest::newRow("another workstation's change completes first") << 1;
        QTest::newRow("the row is deleted") << 2;
    }
    void changedMeanwhile() {
        QFETCH(int, meanwhile);
        TablePasswordChanger changer(data->Path(), QStringLiteral("A01"));
        QVERIFY(changer.PasswordMatches(kOld));
        QString expected;
        if (meanwhile == 0) {
            expected = otherHash;
            WriteElsewhere("A01", expected);
        } else if (meanwhile == 1) {
            TablePasswordChanger elsewhere(data->Path(), QStringLiteral("A01"));
            QVERIFY(elsewhere.PasswordMatches(kOld));
            QCOMPARE(elsewhere.StorePassword(QStringLiteral("Elsewhere-7")),
                     PasswordChanger::Outcome::Changed);
            expected = StoredOf("A01");
        } else {
            data->Exec(PersonnelTable().FileName(), "DELETE FROM 人员 WHERE 编号 = 'A01'");
        }
        QCOMPARE(changer.StorePassword(kNew), PasswordChanger::Outcome::ChangedMeanwhile);
        QCOMPARE(StoredOf("A01"), expected);
        QCOMPARE(data->Rows(PersonnelTable()).size(), meanwhile == 2 ? 1 : 2);
    }

    // The change right after a sign-in compares against the value the sign-in verified.
    void valueAdoptedFromTheSignIn() {
        TablePasswordChanger changer(data->Path(), QStringLiteral("A01"));
        changer.AdoptMatchedValue(otherHash); // verified before another workstation's change
        QCOMPARE(changer.StorePassword(kNew), PasswordChanger::Outcome::ChangedMeanwhile);
        QCOMPARE(StoredOf("A01"), oldHash);
        changer.AdoptMatchedValue(oldHash);
        QCOMPARE(changer.StorePassword(kOld), PasswordChanger::Outcome::SameAsOld);
        QCOMPARE(changer.StorePassword(kNew), PasswordChanger::Outcome::Changed);
        QVERIFY(VerifyPassword(StoredOf("A01"), kNew));
    }

    // A file another writer holds: the store's error comes through, nothing is stored,
    // and no transaction is left open to block the next attempt.
    void busyFile() {
        TablePasswordChanger changer(data->Path(), QStringLiteral("A01"));
        QVERIFY(changer.PasswordMatches(kOld));
        {
            TTable writer(QStringLiteral("Writer"));
            writer.SetDatabaseName(data->Path());
            writer.SetTableName(PersonnelTable().FileName());
            writer.Open();
            writer.StartTransaction(); // waits out the busy timeout of the other
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, changer.StorePassword(kNew));
            writer.Rollback();
        }
        QCOMPARE(StoredOf("A01"), oldHash);
        QCOMPARE(changer.StorePassword(kNew), PasswordChanger::Outcome::Changed);
        QVERIFY(VerifyPassword(StoredOf("A01"), kNew));
    }
};

QTEST_GUILESS_MAIN(TestTablePasswordChanger)
#include "test_table_password_changer.moc"
