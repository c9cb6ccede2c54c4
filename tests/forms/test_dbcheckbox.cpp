// The data-bound check box on a small permission table: what it shows, the input cycle,
// writing back on focus loss and on storing, Esc, and rows that cannot be changed.
#include "Application.h"
#include "DBCheckBox.h"
#include "DataDirectory.h"
#include "DataSource.h"
#include "MessageBoxRecorder.h"
#include "TempDataDir.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest>
#include <memory>

namespace {

// Flag is both the box's caption and the field it is bound to. writesBackOnFocusLoss shows that
// column 1 of a stored row holds this flag, which is why StoredFlag reads value(1). The second
// flag column, Other, is only used to check that writing Flag leaves it alone.
const QString Flag = QStringLiteral("人事档案");  // the first flag column
const QString Other = QStringLiteral("报表打印"); // the second

// A window with one box on the permission table's first flag and another control.
struct BoxWindow {
    // The table is named but left closed, so each test decides whether and when to open it. Rows
    // must be added to the data directory before Open for the table to see them. Focus is given to
    // the box last, so Space presses and focus-loss checks start with the box holding focus. If
    // the window does not become active, the constructor only warns and the test carries on.
    BoxWindow() {
        table.SetDatabaseName(DataDirectory());
        table.SetTableName(QStringLiteral("权限.db"));
        source.SetDataSet(&table);
        box = new TDBCheckBox(&window);
        box->setText(Flag);
        box->setGeometry(10, 10, 115, 20);
        box->SetDataSource(&source);
        box->SetDataField(Flag);
        other = new QLineEdit(&window);
        other->setGeometry(10, 40, 100, 24);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("the box window did not become active");
        box->setFocus();
    }

    // Members are destroyed in reverse order: source and table go first, then the window, which
    // owns box and other as its children.
    QWidget window;
    TDBCheckBox *box = nullptr;
    QLineEdit *other = nullptr;
    // The name "Table1" appears in the missing-column message that
    // rowThatCannotBeEditedLeavesTheBox expects.
    TTable table{QStringLiteral("Table1")};
    TDataSource source{QStringLiteral("DataSource1")};

    // With the 115x20 geometry, this presses at (8, 10), eight pixels in from the box's left edge
    // at mid height.
    void Click() { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }
    // Reads the field through the table, so it shows what the current row holds, including values
    // written but not yet stored. StoredFlag is what reads the stored file.
    QString Value() { return table.FieldByName(Flag).AsString(); }
};

// Bypasses the table and reads the stored permission rows directly. `row` is a position in Rows
// order, so the result only changes once the table has stored.
QVariant StoredFlag(const TempDataDir &data, int row) {
    return data.Rows(PermissionTable()).at(row).value(1);
}

} // namespace

class DBCheckBoxTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void showsTheFlag_data();
    void showsTheFlag();
    void showsTheCurrentRowAsItMoves();
    void inputPutsTheRowIntoEditingThenCycles_data();
    void inputPutsTheRowIntoEditingThenCycles();
    void writesBackOnFocusLoss();
    void writesBackWhenTheRowIsStored();
    void escapeDropsTheUnwrittenChange();
    void inputOnAnEmptyTableStartsARow();
    void rowThatCannotBeEditedLeavesTheBox_data();
    void rowThatCannotBeEditedLeavesTheBox();
    void textColumnUsesTheCheckedAndUncheckedValues();

private:
    // app_ lives for the whole test case. data_ and boxes_ are rebuilt for every test function and
    // data row.
    std::unique_ptr<TApplication> app_;
    std::unique_ptr<TempDataDir> data_;
    std::unique_ptr<MessageBoxRecorder> boxes_;
};

void DBCheckBoxTest::initTestCase() {
    app_ = std::make_unique<TApplication>();
}

void DBCheckBoxTest::cleanupTestCase() {
    app_.reset();
}

// Each run starts with an empty permission table and no recorded message boxes. Tests add their
// own rows before building a BoxWindow.
void DBCheckBoxTest::init() {
    data_ = std::make_unique<TempDataDir>();
    boxes_ = std::make_unique<MessageBoxRecorder>();
}

void DBCheckBoxTest::cleanup() {
    boxes_.reset();
    data_.reset();
}

void DBCheckBoxTest::showsTheFlag_data() {
    // An empty list adds no row at all, which is how the "table without rows" case gets an open
    // but empty table.
    QTest::addColumn<QStringList>("flags"); // of the one row; none: an empty table
    QTest::addColumn<bool>("open");
    QTest::addColumn<int>("state");
    // On an open table: "True" shows Checked, "False" Unchecked, and both an empty value and no
    // row at all show PartiallyChecked. On a closed table the box shows Unchecked whatever is
    // stored.
    QTest::newRow("True") << QStringList{"True"} << true << int(Qt::Checked);
    QTest::newRow("False") << QStringList{"False"} << true << int(Qt::Unchecked);
    QTest::newRow("no value") << QStringList{""} << true << int(Qt::PartiallyChecked);
    QTest::newRow("table without rows") << QStringList{} << true << int(Qt::PartiallyChecked);
    QTest::newRow("closed table, True") << QStringList{"True"} << false << int(Qt::Unchecked);
    QTest::newRow("closed table, no value") << QStringList{""} << false << int(Qt::Unchecked);
}

void DBCheckBoxTest::showsTheFlag() {
    QFETCH(QStringList, flags);
    QFETCH(bool, open);
    QFETCH(int, state);
    if (!flags.isEmpty())
        data_->AddPermission(QStringLiteral("A"), flags);
    // Built after the row is added, so the table sees it when it opens.
    BoxWindow w;
    if (open)
        w.table.Open();
    QCOMPARE(int(w.box->checkState()), state);
    // Closing after showing a value shows unchecked again.
    w.table.Close();
    QCOMPARE(w.box->checkState(), Qt::Unchecked);
}

// Rows A, B and C sit at positions 0, 1 and 2, and expected is indexed by position. The order 1,
// 2, 0, 2 covers a backward move and a return to a row already shown.
void DBCheckBoxTest::showsTheCurrentRowAsItMoves() {
    data_->AddPermission(QStringLiteral("A"), {"True"});
    data_->AddPermission(QStringLiteral("B"), {"False"});
    data_->AddPermission(QStringLiteral("C"), {""});
    BoxWindow w;
    w.table.Open();
    const QList<Qt::CheckState> expected = {Qt::Checked, Qt::Unchecked, Qt::PartiallyChecked};
    for (int row : {1, 2, 0, 2}) {
        w.table.MoveTo(row);
        QCOMPARE(w.box->checkState(), expected[row]);
    }
    // Column 权限编号 holds the first argument of AddPermission. A case-insensitive search for "b"
    // therefore lands on row B, whose "False" shows Unchecked.
    QVERIFY(w.table.Locate(QStringLiteral("权限编号"), QStringLiteral("b"), loCaseInsensitive));
    QCOMPARE(w.box->checkState(), Qt::Unchecked);
    // A value written by code into the row shows at once.
    w.table.Edit();
    w.table.FieldByName(Flag).SetAsBoolean(true);
    QCOMPARE(w.box->checkState(), Qt::Checked);
}

void DBCheckBoxTest::inputPutsTheRowIntoEditingThenCycles_data() {
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("after");
    // Both click and Space are tried for each start. False becomes Checked, True becomes
    // Unchecked, and an empty value becomes Checked, not Unchecked.
    for (const QString input : {"click", "Space"}) {
        QTest::addRow("unchecked, %s", qPrintable(input)) << "False" << input << int(Qt::Checked);
        QTest::addRow("checked, %s", qPrintable(input)) << "True" << input << int(Qt::Unchecked);
        QTest::addRow("indeterminate, %s", qPrintable(input)) << "" << input << int(Qt::Checked);
    }
}

void DBCheckBoxTest::inputPutsTheRowIntoEditingThenCycles() {
    QFETCH(QString, flag);
    QFETCH(QString, input);
    QFETCH(int, after);
    data_->AddPermission(QStringLiteral("A"), {flag});
    BoxWindow w;
    w.table.Open();
    if (input == "click")
        w.Click();
    else
        QTest::keyClick(w.box, Qt::Key_Space);
    QCOMPARE(int(w.box->checkState()), after);
    // The first input both starts editing and marks the box Modified, yet the field still holds
    // the old value: the change stays in the box until it is written back.
    QCOMPARE(w.table.State(), TDataSetState::dsEdit);
    QVERIFY(w.box->Modified());
    QCOMPARE(w.Value(), flag); // not written yet
    // Round again: never to indeterminate.
    w.Click();
    w.Click();
    QCOMPARE(int(w.box->checkState()), after);
}

void DBCheckBoxTest::writesBackOnFocusLoss() {
    // Row A has Flag "" and Other "True". The click makes the box Checked, and tabbing to the line
    // edit writes "True" into the row and clears Modified.
    data_->AddPermission(QStringLiteral("A"), {"", "True"});
    BoxWindow w;
    w.table.Open();
    w.Click();
    w.other->setFocus(Qt::TabFocusReason);
    QVERIFY(!w.box->Modified());
    QCOMPARE(w.Value(), QStringLiteral("True"));
    QCOMPARE(w.table.FieldByName(Other).AsString(), QStringLiteral("True")); // untouched
    QVERIFY(StoredFlag(*data_, 0).isNull()); // written into the row, not stored
    w.table.Post();
    QCOMPARE(StoredFlag(*data_, 0).toInt(), 1);
    // The focus going to another window is no exit from the box.
    w.box->setFocus();
    w.Click();
    QCOMPARE(w.box->checkState(), Qt::Unchecked);
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    QVERIFY(w.box->Modified());
    QCOMPARE(w.Value(), QStringLiteral("True"));
}

// Both rows store "True". The first click unchecks the box while it keeps the focus. Post must
// take the box's value before storing, so stored 0 proves the box wrote back on the table's store,
// not only on focus loss.
void DBCheckBoxTest::writesBackWhenTheRowIsStored() {
    data_->AddPermission(QStringLiteral("A"), {"True"});
    data_->AddPermission(QStringLiteral("B"), {"True"});
    BoxWindow w;
    w.table.Open();
    // Still holding the focus when the row is stored.
    w.Click();
    w.table.Post();
    QCOMPARE(StoredFlag(*data_, 0).toInt(), 0);
    QCOMPARE(w.table.State(), TDataSetState::dsBrowse);
    QCOMPARE(w.box->checkState(), Qt::Unchecked);
    // Settling, as a move to another row does, stores it too.
    w.Click();
    w.table.MoveTo(1);
    QCOMPARE(StoredFlag(*data_, 0).toInt(), 1);
    QCOMPARE(w.box->checkState(), Qt::Checked); // row B now
    QVERIFY(!w.box->Modified());
}

// The click makes a "False" row Checked. Esc returns the box to the field's Unchecked and clears
// Modified, so the later focus loss has nothing to write and the field stays "False".
void DBCheckBoxTest::escapeDropsTheUnwrittenChange() {
    data_->AddPermission(QStringLiteral("A"), {"False"});
    BoxWindow w;
    w.table.Open();
    w.Click();
    QTest::keyClick(w.box, Qt::Key_Escape);
    QCOMPARE(w.box->checkState(), Qt::Unchecked);
    QVERIFY(!w.box->Modified());
    w.other->setFocus(Qt::TabFocusReason);
    QCOMPARE(w.Value(), QStringLiteral("False"));
    // A change already written stays: Esc drops only what the box still holds.
    w.box->setFocus();
    w.Click();
    w.other->setFocus(Qt::TabFocusReason);
    w.box->setFocus();
    QTest::keyClick(w.box, Qt::Key_Escape);
    QCOMPARE(w.box->checkState(), Qt::Checked);
    QCOMPARE(w.Value(), QStringLiteral("True"));
}

// With no rows, a click inserts a row rather than editing one. The box goes from indeterminate to
// Checked. Post stores exactly one row, with Flag 1 and an empty column 0.
void DBCheckBoxTest::inputOnAnEmptyTableStartsARow() {
    BoxWindow w;
    w.table.Open();
    w.Click();
    QCOMPARE(w.table.State(), TDataSetState::dsInsert);
    QCOMPARE(w.box->checkState(), Qt::Checked);
    w.table.Post();
    QCOMPARE(data_->Rows(PermissionTable()).size(), 1);
    QCOMPARE(StoredFlag(*data_, 0).toInt(), 1);
    QCOMPARE(data_->Rows(PermissionTable())[0].value(0).toString(), QString());
}

void DBCheckBoxTest::rowThatCannotBeEditedLeavesTheBox_data() {
    QTest::addColumn<QString>("why");
    QTest::newRow("disabled") << "disabled";
    QTest::newRow("read-only table") << "read-only";
    QTest::newRow("closed table") << "closed";
    QTest::newRow("no such column") << "no column";
    QTest::newRow("data source without automatic editing") << "no AutoEdit";
}

// Order matters. ReadOnly, AutoEdit and the bad data field are set before Open, so the missing
// column is reported when the table opens. Disabling happens after Open. The "closed" case never
// opens the table.
void DBCheckBoxTest::rowThatCannotBeEditedLeavesTheBox() {
    QFETCH(QString, why);
    data_->AddPermission(QStringLiteral("A"), {"False"});
    BoxWindow w;
    if (why == "read-only")
        w.table.SetReadOnly(true);
    if (why == "no AutoEdit")
        w.source.AutoEdit = false;
    if (why == "no column")
        w.box->SetDataField(QStringLiteral("没有"));
    if (why != "closed")
        w.table.Open();
    if (why == "disabled")
        w.box->setEnabled(false);
    // Taken after setup, so each case is compared with whatever it shows. Neither the click nor
    // Space may change it.
    const Qt::CheckState before = w.box->checkState();
    w.Click();
    QTest::keyClick(w.box, Qt::Key_Space);
    QCOMPARE(w.box->checkState(), before);
    QVERIFY(!w.box->Modified());
    QCOMPARE(w.table.State(),
             why == "closed" ? TDataSetState::dsInactive : TDataSetState::dsBrowse);
    // Only a column the table lacks is an error, shown once when the table opens.
    QCOMPARE(boxes_->Texts(), why == "no column"
                                  ? QStringList{QStringLiteral("Table1: 未发现字段 '没有'")}
                                  : QStringList{});
}

// The text rows are "yes", "NO" and "maybe", against ValueChecked "Yes" and ValueUnchecked "No".
// This gives Checked, Unchecked and PartiallyChecked.
void DBCheckBoxTest::textColumnUsesTheCheckedAndUncheckedValues() {
    // A text column: the two values decide, letter case ignored; anything else is
    // indeterminate, and input writes the values themselves.
    data_->AddPermission(QStringLiteral("yes"), {});
    data_->AddPermission(QStringLiteral("NO"), {});
    data_->AddPermission(QStringLiteral("maybe"), {});
    BoxWindow w;
    // The data field and both values are set before Open, so the first display already uses them.
    w.box->SetDataField(QStringLiteral("权限编号"));
    w.box->ValueChecked = QStringLiteral("Yes");
    w.box->ValueUnchecked = QStringLiteral("No");
    w.table.Open();
    const QList<Qt::CheckState> expected = {Qt::Checked, Qt::Unchecked, Qt::PartiallyChecked};
    for (int row = 0; row < 3; ++row) {
        w.table.MoveTo(row);
        QCOMPARE(w.box->checkState(), expected[row]);
    }
    // The loop leaves row 2 ("maybe") current. The click makes it Checked, and Post stores the
    // exact ValueChecked text "Yes" in place of "maybe".
    w.Click();
    w.table.Post();
    QCOMPARE(data_->Rows(PermissionTable())[2].value(0).toString(), QStringLiteral("Yes"));
}

QTEST_MAIN(DBCheckBoxTest)
#include "test_dbcheckbox.moc"
