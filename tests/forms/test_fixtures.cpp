// The shared test fixtures: what TempDataDir writes is what the table objects read, and
// MessageBoxRecorder answers each box as it is told.
#include "Application.h"
#include "DataDirectory.h"
#include "MessageBoxRecorder.h"
#include "Password.h"
#include "Table.h"
#include "TempDataDir.h"

#include <QPushButton>
#include <QtTest>
#include <memory>

// Checks the shared fixtures against the program's own table objects and message boxes: rows that
// TempDataDir writes are read back through TTable, and MessageBoxRecorder is driven through
// Application->ExecMessageBox and ShowMessage. init builds a new TApplication before each test
// function and cleanup drops it afterwards, so no application state carries from one test into the
// next. Each fixture is a local, so its destructor runs when the test function ends, before
// cleanup.
class FixturesTest : public QObject {
    Q_OBJECT
private slots:
    void init() { app_ = std::make_unique<TApplication>(); }
    void cleanup() { app_.reset(); }

    void dataDirectoryIsTheFixturesWhileItLives();
    void operatorsAsTheTableObjectsReadThem();
    void permissionFlagsAsTheTableObjectsReadThem();
    void badInputFailsTheTest();
    void answersInTheOrderGiven();
    void closeBoxRefusedFallsBackToTheDefault();

private:
    std::unique_ptr<TApplication> app_;
};

void FixturesTest::dataDirectoryIsTheFixturesWhileItLives() {
    // Read before the fixture exists, so the test can check that TempDataDir's destructor puts the
    // program's directory back.
    const QString programDirectory = DataDirectory();
    {
        TempDataDir data;
        QCOMPARE(DataDirectory(), data.Path());
        QVERIFY(data.Path().endsWith(QLatin1Char('/')));
        // Every table in AllTables has its file on disk before any row is added.
        for (const TableDef &table : AllTables())
            QVERIFY(QFile::exists(data.FilePath(table.FileName())));
    }
    QCOMPARE(DataDirectory(), programDirectory);
}

void FixturesTest::operatorsAsTheTableObjectsReadThem() {
    TempDataDir data;
    // One operator has a password and the other an empty QString, so both ways of storing it are
    // covered.
    data.AddOperator(QStringLiteral("a01"), QStringLiteral("Pw 1"), QStringLiteral("张三"),
                     QStringLiteral("L1"), QStringLiteral("管理员"));
    data.AddOperator(QStringLiteral("b02"), QString(), QStringLiteral("李四"), QStringLiteral("L2"),
                     QStringLiteral("职员"));

    TTable table(QStringLiteral("Table1"));
    table.SetDatabaseName(DataDirectory());
    table.SetTableName(QStringLiteral("人员.db"));
    table.Open();
    // The stored job number is lowercase and the search is uppercase, so this passes only if
    // loCaseInsensitive matching finds 'a01'.
    QVERIFY(table.Locate(Col::JobNo, QStringLiteral("A01"), loCaseInsensitive));
    QCOMPARE(table.FieldByName(Col::Name).AsString(), QStringLiteral("张三"));
    QCOMPARE(table.FieldByName(Col::LevelName).AsString(), QStringLiteral("管理员"));
    // The column holds an encoded form that VerifyPassword accepts for 'Pw 1', not the text
    // itself.
    const QString stored = table.FieldByName(Col::Password).AsString();
    QVERIFY(stored != QStringLiteral("Pw 1")); // never the password itself
    QVERIFY(VerifyPassword(stored, QStringLiteral("Pw 1")));
    QVERIFY(table.Locate(Col::JobNo, QStringLiteral("b02"), loCaseInsensitive));
    // An empty password reads back empty and still verifies against the empty string.
    QCOMPARE(table.FieldByName(Col::Password).AsString(), QString());
    QVERIFY(VerifyPassword(table.FieldByName(Col::Password).AsString(), QString()));
    // Stored as the empty text, not as no value.
    QCOMPARE(data.Rows(PersonnelTable(),
                       QStringLiteral("SELECT typeof(口令) FROM 人员 WHERE 编号 = 'b02'")),
             (QVector<QVariantList>{{QStringLiteral("text")}}));
}

void FixturesTest::permissionFlagsAsTheTableObjectsReadThem() {
    TempDataDir data;
    // As the expected rows below show, 'True' is written as 1, 'False' as 0 and the empty string
    // as NULL.
    data.AddPermission(QStringLiteral("L1"), {"True", "False", "", "True", "False", "True"});
    // A one-flag list leaves the other five flag columns NULL.
    data.AddPermission(QStringLiteral("L2"), {"False"});
    QCOMPARE(data.Rows(PermissionTable()),
             (QVector<QVariantList>{
                 {"L1", 1, 0, QVariant(), 1, 0, 1},
                 {"L2", 0, QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}}));

    TTable table(QStringLiteral("Table1"));
    table.SetDatabaseName(DataDirectory());
    table.SetTableName(QStringLiteral("权限"));
    table.Open();
    QStringList flags;
    // Fields 1 to 6 are the flags after the level name in field 0; NULL reads back as the empty
    // string, so the round trip gives the input list again.
    for (int i = 1; i <= 6; ++i)
        flags << table.Fields(i).AsString();
    QCOMPARE(flags, (QStringList{"True", "False", "", "True", "False", "True"}));
}

void FixturesTest::badInputFailsTheTest() {
    TempDataDir data;
    // Flags are case sensitive, so lowercase 'true' throws instead of being stored.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             data.AddPermission(QStringLiteral("L1"), {"true"}));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, data.InsertRow(IdentityTable(), {"1", "2", "3"}));
    data.RemoveTable(IdentityTable());
    // Once the identity table is removed, AddIdentity throws.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, data.AddIdentity(QStringLiteral("L1")));
    // The rejected AddPermission left no row behind.
    QVERIFY(data.Rows(PermissionTable()).isEmpty()); // nothing half-written
}

void FixturesTest::answersInTheOrderGiven() {
    MessageBoxRecorder boxes;
    // AnswerWith sets the standing answer used once the queue is empty, and AnswerNextWith queues
    // one-time answers that are taken in order.
    boxes.AnswerWith(QStringLiteral("取消"));
    boxes.AnswerNextWith(QStringLiteral("确定"));
    boxes.AnswerNextWith(QStringLiteral("no such button"));
    QStringList clicked;
    for (int i = 0; i < 3; ++i) {
        QMessageBox box;
        box.setText(QString::number(i));
        box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        // 取消 is the default button, which both the missing-button answer and the standing answer
        // end up clicking.
        box.setDefaultButton(box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole));
        Application->ExecMessageBox(box);
        clicked << box.clickedButton()->text();
    }
    // Queued first, a missing button falls back to the default, then the standing answer.
    QCOMPARE(clicked, (QStringList{"确定", "取消", "取消"}));
    // Texts keeps each box's text in the order the boxes were shown.
    QCOMPARE(boxes.Texts(), (QStringList{"0", "1", "2"}));
}

void FixturesTest::closeBoxRefusedFallsBackToTheDefault() {
    MessageBoxRecorder boxes;
    boxes.AnswerWith(MessageBoxRecorder::CloseBox);
    Application->ShowMessage(QStringLiteral("x")); // its one button is also its escape
    QCOMPARE(boxes.Last().answer, MessageBoxRecorder::CloseBox);

    QMessageBox box;
    // Two buttons, neither of them an escape: the box refuses its close box.
    box.addButton(QStringLiteral("是"), QMessageBox::ActionRole);
    box.addButton(QStringLiteral("否"), QMessageBox::ActionRole);
    // Asked for the close box with no escape button and no default set, the recorder clicks '是',
    // the first button added.
    Application->ExecMessageBox(box);
    QCOMPARE(boxes.Last().answer, QStringLiteral("是"));
}

QTEST_MAIN(FixturesTest)
#include "test_fixtures.moc"
