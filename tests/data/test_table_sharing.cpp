// Two table objects on one file: "权限" and "权限.db" are the same rows; what one object
// stores, changes or deletes is seen by the other at its next Open, Refresh or Locate;
// and neither object's reading or pending edit ever blocks the other's writing.

#include "Exceptions.h"
#include "Schema.h"
#include "Table.h"
#include "TableFixture.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kNo = QStringLiteral("权限编号");
const QString kSalary = QStringLiteral("工资管理");
} // namespace

class TableSharing : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;

    std::unique_ptr<TTable> OpenPermissions(const QString &objectName, const QString &table) {
        auto t = std::make_unique<TTable>(objectName);
        t->SetDatabaseName(dir_->path() + QLatin1Char('/'));
        t->SetTableName(table);
        t->Open();
        return t;
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        fixture::CreateTable(dir_->path(), PermissionTable());
        path_ = dir_->filePath(QStringLiteral("权限.db"));
        fixture::Exec(path_, QStringLiteral("INSERT INTO 权限 (权限编号, 工资管理) VALUES "
                                            "('L1', TRUE), ('L2', FALSE), ('L3', NULL);"));
    }

    // The main window's object ("权限") reads what the permission window's ("权限.db")
    // stored, once it is closed and opened again.
    void bareNameAndNameWithExtensionShareRows() {
        auto main = OpenPermissions(QStringLiteral("Table1"), QStringLiteral("权限"));
        auto form3 = OpenPermissions(QStringLiteral("Table1"), QStringLiteral("权限.db"));
        QVERIFY(form3->Locate(kNo, QStringLiteral("l2"), loCaseInsensitive));
        form3->Edit();
        form3->FieldByName(kSalary).SetAsString(QStringLiteral("True"));
        form3->Post();
        main->Close();
        main->Open();
        QVERIFY(main->Locate(kNo, QStringLiteral("L2"), loCaseInsensitive));
        QCOMPARE(main->Fields(3).AsString(), QStringLiteral("True"));
        // And the other way round.
        main->Insert();
        main->Fields(0).SetAsString(QStringLiteral("L9"));
        main->Post();
        QVERIFY(form3->Locate(kNo, QStringLiteral("L9"), loCaseInsensitive));
    }

    // Each of Open, Refresh and Locate shows another object's stored rows and changes.
    void visibility_data() {
        QTest::addColumn<QString>("seenBy");
        QTest::newRow("Open") << "Open";
        QTest::newRow("Refresh") << "Refresh";
        QTest::newRow("Locate") << "Locate";
    }
    void visibility() {
        QFETCH(QString, seenBy);
        auto reader = OpenPermissions(QStringLiteral("Table1"), QStringLiteral("权限"));
        auto writer = OpenPermissions(QStringLiteral("Table1"), QStringLiteral("权限.db"));
        QCOMPARE(reader->RecordCount(), 3);

        writer->Edit(); // the first row, L1: salary True -> False
        writer->FieldByName(kSalary).SetAsBoolean(false);
        writer->Post();
        writer->Append();
        writer->Fields(0).SetAsString(QStringLiteral("L4"));
        writer->Post();
        QVERIFY(writer->Locate(kNo, QStringLiteral("L3"), loCaseInsensitive));
        writer->Delete();

        if (seenBy == "Open") {
            reader->Close();
            reader->Open();
        } else if (seenBy == "Refresh") {
            reader->Refresh();
        } else {
            QVERIFY(!reader->Locate(kNo, QStringLiteral("L3"), loCaseInsensitive));
        }
        QCOMPARE(reader->FieldByName(kSalary).AsString(), QStringLiteral("False"));
        QCOMPARE(reader->RecordCount(), 3);
        QStringList shown;
        for (int i = 0; i < reader->RecordCount(); ++i)
            shown << reader->DisplayText(i, 0) + QLatin1Char('=') + reader->DisplayText(i, 3);
        QCOMPARE(shown, QStringList({"L1=False", "L2=False", "L4="}));
        QVERIFY(reader->Locate(kNo, QStringLiteral("l4"), loCaseInsensitive));
        QVERIFY(!reader->Locate(kNo, QStringLiteral("L3"), loCaseInsensitive));
    }

    // A lookup searches the rows stored at that moment, although the object stays open.
    void locateSeesADeletionByAnotherObjectAtOnce() {
        auto login = OpenPermissions(QStringLiteral("Table1"), QStringLiteral("权限.db"));
        auto form3 = OpenPermissions(QStringLiteral("Table3"), QStringLiteral("权限.db"));
        QVERIFY(login->Locate(kNo, QStringLiteral("L2"), loCaseInsensitive));
        QVERIFY(form3->Locate(kNo, QStringLiteral("L2"), loCaseInsensitive));
        form3->Delete();
        QVERIFY(!login->Locate(kNo, QStringLiteral("L2"), loCaseInsensitive));
    }

    // A grid reads its rows a block at a time, after the positions were taken. A row that
    // another program stored meanwhile with a row number between two known rows (a hand
    // edit) is passed over: each position still shows its own row.
    void aRowStoredMeanwhileBetweenKnownRowsTakesNoOtherRowsPlace() {
        fixture::Exec(path_, QStringLiteral("DELETE FROM 权限 WHERE 权限编号 = 'L2';"));
        auto grid = OpenPermissions(QStringLiteral("Table1"), QStringLiteral("权限"));
        QCOMPARE(grid->RecordCount(), 2);
        fixture::Exec(path_,
                      QStringLiteral("INSERT INTO 权限 (rowid, 权限编号) VALUES (2, 'X2');"));
        QCOMPARE(grid->DisplayText(0, 0), QStringLiteral("L1"));
        QCOMPARE(grid->DisplayText(1, 0), QStringLiteral("L3"));
    }

    // The other object's pending edit is in its memory: reading and writing go on.
    void aPendingEditBlocksNobody() {
        auto editing = OpenPermissions(QStringLiteral("Table1"), QStringLiteral("权限"));
        auto other = OpenPermissions(QStringLiteral("Table2"), QStringLiteral("权限.db"));
        editing->Edit();
        editing->FieldByName(kSalary).SetAsString(QStringLiteral("False"));
        // A half-read grid must not hold a lock either.
        for (int i = 0; i < editing->RecordCount(); ++i)
            editing->DisplayText(i, 0);
        QVERIFY(other->Locate(kNo, QStringLiteral("L1"), loCaseInsensitive));
        QCOMPARE(other->FieldByName(kSalary).AsString(), QStringLiteral("True"));
        other->Edit();
        other->FieldByName(QStringLiteral("报表打印")).SetAsBoolean(true);
        other->Post();   // would wait out the busy timeout and fail if a read were left open
        editing->Post(); // stores only the column it changed
        QCOMPARE(fixture::Column(path_, QStringLiteral("SELECT 工资管理 FROM 权限 "
                                                       "WHERE 权限编号 = 'L1'")),
                 QStringList({"0"}));
        QCOMPARE(fixture::Column(path_, QStringLiteral("SELECT 报表打印 FROM 权限 "
                                                       "WHERE 权限编号 = 'L1'")),
                 QStringList({"1"}));
    }

    // Posting an edit of a row another object deleted: a clear error, and the pending
    // edit stays so that nothing typed is lost.
    void postOfARowDeletedMeanwhile() {
        auto a = OpenPermissions(QStringLiteral("Table1"), QStringLiteral("权限"));
        auto b = OpenPermissions(QStringLiteral("Table2"), QStringLiteral("权限"));
        a->Edit();
        a->FieldByName(kSalary).SetAsString(QStringLiteral("False"));
        b->Delete(); // L1
        try {
            a->Post();
            QFAIL("Post of a deleted row succeeded");
        } catch (const EDatabaseError &e) {
            QVERIFY2(e.Message().startsWith(QStringLiteral("要保存的记录已不在")),
                     qPrintable(e.Message()));
            QVERIFY(e.Message().contains(fixture::NameInMessages(path_)));
            QVERIFY(!e.Message().startsWith(QStringLiteral("Table1")));
        }
        QCOMPARE(a->State(), TDataSetState::dsEdit);
        QCOMPARE(a->FieldByName(kSalary).AsString(), QStringLiteral("False"));
        a->Cancel();
        QCOMPARE(fixture::Column(path_, QStringLiteral("SELECT count(*) FROM 权限")),
                 QStringList({"2"}));
    }
};

QTEST_GUILESS_MAIN(TableSharing)
#include "test_table_sharing.moc"
