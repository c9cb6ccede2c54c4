// The data-bound grid on small tables: rows and columns, the current row in step with the
// table both ways, cell editing and settling, new rows, deleting, Esc, read-only columns
// and the cell-click trigger.
#include "Application.h"
#include "DBGrid.h"
#include "DataDirectory.h"
#include "DataSource.h"
#include "FaultFixture.h"
#include "MessageBoxRecorder.h"
#include "TempDataDir.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QtTest>
#include <memory>

namespace {

// A window holding a grid on one table and another control to move the focus to.
struct GridWindow {
    // An empty column list makes the grid show every field of the table (see
    // showsEveryColumnInTableOrder). Columns are set before the data source is attached. The table
    // is left closed, so each test opens it after any rows it adds. Focus goes to the grid last,
    // so Key and Type reach the grid at the start of each test.
    explicit GridWindow(const QString &tableName, const QVector<TColumn> &columns = {}) {
        table.SetDatabaseName(DataDirectory());
        table.SetTableName(tableName);
        source.SetDataSet(&table);
        window.resize(420, 320);
        grid = new TDBGrid(&window);
        grid->setGeometry(0, 0, 400, 240);
        grid->SetColumns(columns);
        grid->SetDataSource(&source);
        other = new QLineEdit(&window);
        other->setGeometry(0, 250, 120, 24);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("the grid window did not become active");
        grid->setFocus();
    }

    // Destroyed in reverse: the data source and the table go before the grid.
    QWidget window;
    TDBGrid *grid = nullptr;
    QLineEdit *other = nullptr;
    // The names "Table2" and "DataSource2" keep these objects apart from those in other test
    // files.
    TTable table{QStringLiteral("Table2")};
    TDataSource source{QStringLiteral("DataSource2")};

    // Goes through the grid's model. data() on the result therefore shows what the grid shows for
    // that row position, including pending values on the current row.
    QModelIndex Cell(int row, int column) const { return grid->model()->index(row, column); }
    // visualRect gives viewport coordinates. These are only meaningful for cells inside the
    // 400x240 grid, which every clicked row here is.
    QPoint CellCentre(int row, int column) const {
        return grid->visualRect(Cell(row, column)).center();
    }
    // Item views receive mouse input on their viewport, so the click is sent there at the cell's
    // centre.
    void Click(int row, int column, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(grid->viewport(), button, {}, CellCentre(row, column));
    }
    // Keys go where the focus is: the grid, or its open cell editor.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // focusWidget() can be null when nothing in the application has focus, so the grid is the
        // fallback.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
    // Characters as typed, Chinese ones too: the first may open the editor.
    void Type(const QString &text) {
        // The target is looked up again for each character, because the first one may open the
        // editor and move the focus into it.
        for (QChar c : text) {
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
            // Key_unknown with text delivers the character as typed text only, so Chinese
            // characters reach the grid or editor just as Latin ones do.
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), {});
        }
    }
    // Reads the table's current row, which includes values written into it but not yet stored.
    QString Value(const QString &column) { return table.FieldByName(column).AsString(); }
    // The row of the grid's current index; -1 when there is none, as after the table closes.
    int ViewRow() const { return grid->currentIndex().row(); }
};

// Number and Name are the two columns of 身份.db in table order, as showsEveryColumnInTableOrder
// checks.
const QString Number = QStringLiteral("编号");
const QString Name = QStringLiteral("名称");

// Column 0 of every stored identity row, in Rows order. Tests use it to prove that nothing was
// stored, deleted or left behind.
QStringList StoredNumbers(const TempDataDir &data) {
    QStringList numbers;
    for (const QVariantList &row : data.Rows(IdentityTable()))
        numbers << row.value(0).toString();
    return numbers;
}

} // namespace

class DBGridTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void showsEveryColumnInTableOrder();
    void showsAFixedColumnList();
    void rowsInTableOrderAndPendingValuesOnTheCurrentRow();
    void tableMovesMoveTheCurrentCell();
    void keysMoveTheTable_data();
    void keysMoveTheTable();
    void clickMovesTheTable();
    void editorOpensAndWritesTheField_data();
    void editorOpensAndWritesTheField();
    void changedRowIsStoredWhenTheRowMoves();
    void unchangedEditIsDroppedWhenTheRowMoves();
    void insertKeyStartsARowAtTheCurrentPlace();
    void downOnTheLastRowAppendsOnce();
    void blankNewRowIsDroppedWhenTheRowMoves_data();
    void blankNewRowIsDroppedWhenTheRowMoves();
    void newRowIsDroppedOnFocusLossOnlyWhenBlank_data();
    void newRowIsDroppedOnFocusLossOnlyWhenBlank();
    void filledNewRowIsStoredAtTheEnd();
    void ctrlDeleteAsksFirst_data();
    void ctrlDeleteAsksFirst();
    void escapeDropsStepByStep();
    void escapeDropsANewRow();
    void readOnlyColumnsOpenButTakeNoTyping();
    void readOnlyTableTakesNoTypingNorNewRows();
    void workedOutColumnReadsItsRow();
    void cellClickTrigger_data();
    void cellClickTrigger();
    void cellClickSeesTheClickedRowCurrent();
    void failedStoreKeepsTheRowAndTheView();
    void closedTableShowsNoRows();
    void unreadableRowsShowTheError();

private:
    std::unique_ptr<TApplication> app_;
    std::unique_ptr<TempDataDir> data_;
    std::unique_ptr<MessageBoxRecorder> boxes_;
};

void DBGridTest::initTestCase() {
    app_ = std::make_unique<TApplication>();
}

void DBGridTest::cleanupTestCase() {
    app_.reset();
}

// Every test starts with A1/甲, B2/乙 and C3/丙 at positions 0, 1 and 2. Row numbers, clicks and
// expected lists throughout rely on this order.
void DBGridTest::init() {
    data_ = std::make_unique<TempDataDir>();
    data_->AddIdentity(QStringLiteral("A1"), QStringLiteral("甲"));
    data_->AddIdentity(QStringLiteral("B2"), QStringLiteral("乙"));
    data_->AddIdentity(QStringLiteral("C3"), QStringLiteral("丙"));
    boxes_ = std::make_unique<MessageBoxRecorder>();
}

void DBGridTest::cleanup() {
    boxes_.reset();
    data_.reset();
}

void DBGridTest::showsEveryColumnInTableOrder() {
    GridWindow w(QStringLiteral("身份.db"));
    QCOMPARE(w.grid->model()->columnCount(), 0); // closed: nothing to show
    w.table.Open();
    QCOMPARE(w.grid->model()->columnCount(), 2);
    QCOMPARE(w.grid->model()->headerData(0, Qt::Horizontal).toString(), Number);
    QCOMPARE(w.grid->model()->headerData(1, Qt::Horizontal).toString(), Name);
    // Default widths follow the column widths: "名称" holds twice as much as "编号".
    QVERIFY(w.grid->columnWidth(1) > w.grid->columnWidth(0));
    // Column 0 must be at least as wide as its own title text.
    QVERIFY(w.grid->columnWidth(0) >= w.grid->fontMetrics().horizontalAdvance(Number));
}

void DBGridTest::showsAFixedColumnList() {
    // The TColumn fields used here are field name, title, width and read-only flag. An empty title
    // keeps the field name as the header, so 姓名 is shown as 名字 while the other two keep their
    // names.
    GridWindow w(QStringLiteral("人员.db"), {{QStringLiteral("编号"), QString(), 29, true},
                                             {QStringLiteral("姓名"), QStringLiteral("名字"), 38},
                                             {QStringLiteral("密级名称"), QString(), 54, true}});
    // Added after the window is built but before Open, which is early enough for the table to see
    // the row.
    data_->AddOperator(QStringLiteral("007"), QStringLiteral("pw"), QStringLiteral("张三"),
                       QStringLiteral("A1"), QStringLiteral("管理员"));
    w.table.Open();
    QCOMPARE(w.grid->model()->columnCount(), 3);
    const QStringList titles = {QStringLiteral("编号"), QStringLiteral("名字"),
                                QStringLiteral("密级名称")};
    const QList<int> widths = {29, 38, 54};
    for (int c = 0; c < 3; ++c) {
        QCOMPARE(w.grid->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
        // The given widths are used exactly, not the widths derived from the fields.
        QCOMPARE(w.grid->columnWidth(c), widths[c]);
    }
    QCOMPARE(w.Cell(0, 0).data().toString(), QStringLiteral("007"));
    QCOMPARE(w.Cell(0, 1).data().toString(), QStringLiteral("张三"));
    QCOMPARE(w.Cell(0, 2).data().toString(), QStringLiteral("管理员"));
}

// Row 0 is current after Open, so Edit and SetAsString act on A1. The new name shows in cell (0,
// 1) before any Post. The vertical header marks the row being edited with "I" and leaves the other
// rows blank.
void DBGridTest::rowsInTableOrderAndPendingValuesOnTheCurrentRow() {
    GridWindow w(QStringLiteral("身份.db"));
    w.table.Open();
    QCOMPARE(w.grid->model()->rowCount(), 3);
    QCOMPARE(w.Cell(0, 0).data().toString(), QStringLiteral("A1"));
    QCOMPARE(w.Cell(2, 1).data().toString(), QStringLiteral("丙"));
    // What the row being edited holds shows before it is stored.
    w.table.Edit();
    w.table.FieldByName(Name).SetAsString(QStringLiteral("新"));
    QCOMPARE(w.Cell(0, 1).data().toString(), QStringLiteral("新"));
    QCOMPARE(w.grid->model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("I"));
    QCOMPARE(w.grid->model()->headerData(1, Qt::Vertical).toString(), QString());
}

// Each table move, whether MoveTo or a case-insensitive Locate of "b2", must move the grid's
// current row and keep it selected. Closing clears the current index, and reopening returns it to
// row 0.
void DBGridTest::tableMovesMoveTheCurrentCell() {
    GridWindow w(QStringLiteral("身份.db"));
    w.table.Open();
    QCOMPARE(w.ViewRow(), 0);
    w.table.MoveTo(2);
    QCOMPARE(w.ViewRow(), 2);
    QVERIFY(w.table.Locate(Number, QStringLiteral("b2"), loCaseInsensitive));
    QCOMPARE(w.ViewRow(), 1);
    QVERIFY(w.grid->selectionModel()->isSelected(w.grid->currentIndex()));
    w.table.Close();
    QVERIFY(!w.grid->currentIndex().isValid());
    w.table.Open();
    QCOMPARE(w.ViewRow(), 0);
}

// Expected positions with three rows and two columns. Up on row 0 and Right past column 1 stay
// where they are. End and Home move between columns, not rows. PageDown reaches row 2.
void DBGridTest::keysMoveTheTable_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::newRow("Down") << QList<int>{Qt::Key_Down} << 1 << 0;
    QTest::newRow("Down Down Up") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up} << 1 << 0;
    QTest::newRow("Up on the first row") << QList<int>{Qt::Key_Up} << 0 << 0;
    QTest::newRow("Right") << QList<int>{Qt::Key_Right} << 0 << 1;
    QTest::newRow("Right past the last") << QList<int>{Qt::Key_Right, Qt::Key_Right} << 0 << 1;
    QTest::newRow("End then Home") << QList<int>{Qt::Key_End, Qt::Key_Home} << 0 << 0;
    QTest::newRow("PageDown") << QList<int>{Qt::Key_PageDown} << 2 << 0;
    QTest::newRow("PageDown PageUp") << QList<int>{Qt::Key_PageDown, Qt::Key_PageUp} << 0 << 0;
}

void DBGridTest::keysMoveTheTable() {
    QFETCH(QList<int>, keys);
    QFETCH(int, row);
    QFETCH(int, column);
    GridWindow w(QStringLiteral("身份.db"));
    w.table.Open();
    for (int key : keys)
        w.Key(key);
    // RecNo counts from 0 here, matching the grid's row index.
    QCOMPARE(w.table.RecNo(), row);
    QCOMPARE(w.ViewRow(), row);
    // SelectedIndex is the current column.
    QCOMPARE(w.grid->SelectedIndex(), column);
    QCOMPARE(w.table.State(), TDataSetState::dsBrowse);
}

// Ctrl+End and Ctrl+Home move to the last and first row. A single click on (1, 1) moves both row
// and column but opens no editor.
void DBGridTest::clickMovesTheTable() {
    GridWindow w(QStringLiteral("身份.db"));
    w.table.Open();
    w.Key(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(w.table.RecNo(), 2);
    w.Key(Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(w.table.RecNo(), 0);
    w.Click(1, 1);
    QCOMPARE(w.table.RecNo(), 1);
    QCOMPARE(w.grid->SelectedIndex(), 1);
    QCOMPARE(w.Value(Number), QStringLiteral("B2"));
    QVERIFY(!w.grid->Editor()); // a click on another cell only moves there
}

// Four ways to open the editor on the cell that the first click in the test made current.
void DBGridTest::editorOpensAndWritesTheField_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("F2") << "F2";
    QTest::newRow("Enter") << "Enter";
    QTest::newRow("second click") << "click";
    QTest::newRow("typing") << "type";
}

void DBGridTest::editorOpensAndWritesTheField() {
    QFETCH(QString, how);
    GridWindow w(QStringLiteral("身份.db"));
    w.table.Open();
    // Makes (1, 1) current, so F2, Enter or a second click act on an already current cell, and
    // typing starts in it.
    w.Click(1, 1);
    if (how == "F2")
        w.Key(Qt::Key_F2);
    else if (how == "Enter")
        w.Key(Qt::Key_Return);
    else if (how == "click")
        w.Click(1, 1);
    else
        w.Type(QStringLiteral("x"));
    QLineEdit *editor = w.grid->Editor();
    QVERIFY(editor);
    QCOMPARE(QApplication::focusWidget(), editor);
    // Opening is no change: the row goes into editing at the first change only.
    QCOMPARE(w.table.State(), how == "type" ? TDataSetState::dsEdit : TDataSetState::dsBrowse);
    // Except for typing, the editor opens holding the field's 乙. selectAll then lets the typed "x"
    // replace it. When typing opens the editor, the first character replaces the content by
    // itself.
    if (how != "type") {
        QCOMPARE(editor->text(), QStringLiteral("乙"));
        editor->selectAll();
        w.Type(QStringLiteral("x"));
    }
    QCOMPARE(editor->text(), QStringLiteral("x")); // typing replaces the selected text
    QCOMPARE(w.table.State(), TDataSetState::dsEdit);
    // Return closes the editor and writes "x" into the row, leaving the table in dsEdit. The
    // stored file still holds 乙 until the row is stored.
    QCOMPARE(w.Value(Name), QStringLiteral("乙")); // not written while the editor is open
    w.Key(Qt::Key_Return);
    QVERIFY(!w.grid->Editor());
    QCOMPARE(w.Value(Name), QStringLiteral("x"));
    QCOMPARE(w.table.State(), TDataSetState::dsEdit); // written, not yet stored
    QCOMPARE(data_->Rows(IdentityTable())[1].value(1).toString(), QStringLiteral("乙"));
}

// 改 typed into (0, 1) leaves the editor open. Down must write it, store row 0 and move to row 1.
void DBGridTest::changedRowIsStoredWhenTheRowMoves() {
    GridWindow w(QStringLiteral("身份.db"));
    w.table.Open();
    w.Click(0, 1);
    w.Type(QStringLiteral("改"));
    // The editor is still open when the row moves: its text goes in and the row is stored.
    w.Key(Qt::Key_Down);
    QCOMPARE(w.table.RecNo(), 1);
    QCOMPARE(w.table.State(), TDataSetState::dsBrowse);
    QCOMPARE(data_->Rows(IdentityTable())[0].value(1).toString(), QStringLiteral("改"));
    QCOMPARE(w.Cell(0, 1).data().toString(), QStringLiteral("改"));
    // And by a click on another row, after Enter closed the editor.
    w.Key(Qt::Key_F2);
    w.grid->Editor()->selectAll();
    w.Type(QStringLiteral("二"));
    w.Key(Qt::Key_Return);
    w.Click(2, 0);
    QCOMPARE(w.table.RecNo(), 2);
    QCOMPARE(data_->Rows(IdentityTable())[1].value(1).toString(), QStringLiteral("二"));
}

// The editor is set back to the stored 甲 and still marked modified, so the move sees a modified
// editor whose text matches the stored value. The row must end in browse with every stored value
// unchanged.
void DBGridTest::unchangedEditIsDroppedWhenTheRowMoves() {
    GridWindow w(QStringLiteral("身份.db"));
    w.table.Open();
    w.Click(0, 1);
    w.Type(QStringLiteral("x"));
    w.grid->Editor()->setText(QStringLiteral("甲")); // back to what is stored
    w.grid->Editor()->setModified(true);
    w.Key(Qt::Key_Down);
    QCOMPARE(w.table.State(), TDataSetState::dsBrowse);
    QCOMPARE(StoredNumbers(*data_), (QStringList{"A1", "B2", "C3"}));
    QCOMPARE(data_->Rows(IdentityTable())[0].value(1).toString(), QStringLiteral("甲"));
}

// Insert at row 1 puts a blank row in front of B2. The grid shows four rows with B2 pushed to row
// 2, and marks the new row "*" in its vertical header.
void DBGridTest::insertKeyStartsARowAtTheCurrentPlace() {
    GridWindow w(QStringLiteral("身份.db"));
    w.table.Open();
    w.Click(1, 0);
    w.Key(Qt::Key_Insert);
    QCOMPARE(w.table.State(), TDataSetState::dsInsert);
    QCOMPARE(w.grid->model()->rowCount(), 4);
    QCOMPARE(w.ViewRow(), 1);
    QCOMPARE(w.Cell(1, 0).data().toString(), QString());
    QCOMPARE(w.Cell(2, 0).data().toString(), QStringLiteral("B2"));
    QCOMPARE(w.grid->model()->headerData(1, Qt::Vertical).toString(), QStringLiteral("*"));
}

// Ctrl+End then Down on C3 appends a new row at position 3.
void DBGridTest::downOnTheLastRowAppendsOnce() {
    GridWindow w(QStringLiteral("身份.db"));
    w.table.Open();
    w.Key(Qt::Key_End, Qt::ControlModifier);
    w.Key(Qt::Key_Down);
    QCOMPARE(w.table.State(), TDataSetState::dsInsert);
    QCOMPARE(w.table.RecNo(), 3);
    QCOMPARE(w.ViewRow(), 3);
    // Down on the blank new row keeps it; no second one.
    w.Key(Qt::Key_Down);
    QCOMPARE(w.grid->model()->rowCount(), 4);
    QCOMPARE(w.table.RecNo(), 3);
    QCOMPARE(w.table.State(), TDataSetState::dsInsert);
}

void DBGridTest::blankNewRowIsDroppedWhenTheRowMoves_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("number"); // where the current row ends up
    // The new row stands at position 1, in front of B2.
    QTest::newRow("Down") << int(Qt::Key_Down) << "B2";
    QTest::newRow("Up") << int(Qt::Key_Up) << "A1";
    QTest::newRow("Ctrl+End") << int(Qt::Key_End) << "C3";
}

void DBGridTest::blankNewRowIsDroppedWhenTheRowMoves() {
    QFETCH(int, key);
    QFETCH(QString, number);
    GridWindow w(QStringLiteral("身份.db"));
    w.table.Open();
    w.Click(1, 0);
    w.Key(Qt::Key_Insert);
    // Only End is sent with Ctrl, so it jumps to the last row instead of the last column.
    w.Key(key, key == Qt::Key_End ? Qt::ControlModifier : Qt::NoModifier);
    QCOMPARE(w.table.State(), TDataSetState::dsBrowse);
    QCOMPARE(w.grid->model()->rowCount(), 3);
    QCOMPARE(w.Value(Number), number);
    QCOMPARE(w.Cell(w.ViewRow(), 0).data().toString(), number);
    QCOMPARE(StoredNumbers(*data_), (QStringList{"A1", "B2", "C3"}));
}

void DBGridTest::newRowIsDroppedOnFocusLossOnlyWhenBlank_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("dropped");
    QTest::newRow("blank") << QString() << true;
    // The loop below turns '\b' into a Backspace key, so "x\b" types a character and then deletes
    // it, leaving the row blank again.
    QTest::newRow("typed and cleared") << QStringLiteral("x\b") << true;
    QTest::newRow("filled") << QStringLiteral("D4") << false;
}

void DBGridTest::newRowIsDroppedOnFocusLossOnlyWhenBlank() {
    QFETCH(QString, typed);
    QFETCH(bool, dropped);
    GridWindow w(QStringLiteral("身份.db"));
    w.table.Open();
    // Row 0 is current after Open, so the new row goes in at position 0.
    w.Key(Qt::Key_Insert);
    for (QChar c : typed) {
        if (c == QLatin1Char('\b'))
            w.Key(Qt::Key_Backspace);
        else
            w.Type(QString(c));
    }
    // Focus to another control of the window, with the editor open or not.
    w.other->setFocus(Qt::TabFocusReason);
    QCOMPARE(w.table.State(), dropped ? TDataSetState::dsBrowse : TDataSetState::dsInsert);
    QCOMPARE(w.grid->model()->rowCount(), dropped ? 3 : 4);
    if (!dropped)
        QCOMPARE(w.Value(Number), typed); // the editor's text went in on leaving
    // In every case nothing new is stored. A filled row stays pending in dsInsert, and a blank one
    // is dropped.
    QCOMPARE(StoredNumbers(*data_).size(), 3);
}

// D4 is typed into a row inserted at position 1. Up stores it, and it then appears at position 3,
// after C3, both in the file and in the grid. The current row is A1 at grid row 0.
void DBGridTest::filledNewRowIsStoredAtTheEnd() {
    GridWindow w(QStringLiteral("身份.db"));
    w.table.Open();
    w.Click(1, 0);
    w.Key(Qt::Key_Insert);
    w.Type(QStringLiteral("D4"));
    w.Key(Qt::Key_Up);
    QCOMPARE(w.table.State(), TDataSetState::dsBrowse);
    QCOMPARE(StoredNumbers(*data_), (QStringList{"A1", "B2", "C3", "D4"}));
    QCOMPARE(w.Value(Number), QStringLiteral("A1"));
    QCOMPARE(w.ViewRow(), 0);
    QCOMPARE(w.Cell(3, 0).data().toString(), QStringLiteral("D4"));
}

// Only 确定 deletes B2. 取消 and closing the box with the recorder's CloseBox both keep all three
// rows.
void DBGridTest::ctrlDeleteAsksFirst_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("确定") << QStringLiteral("确定") << QStringList{"A1", "C3"};
    QTest::newRow("取消") << QStringLiteral("取消") << QStringList{"A1", "B2", "C3"};
    QTest::newRow("close box") << MessageBoxRecorder::CloseBox << QStringList{"A1", "B2", "C3"};
}

void DBGridTest::ctrlDeleteAsksFirst() {
    QFETCH(QString, answer);
    QFETCH(QStringList, left);
    GridWindow w(QStringLiteral("身份.db"));
    w.table.Open();
    w.Click(1, 0);
    // Set before the key, so the recorder answers the confirmation that Ctrl+Delete opens.
    boxes_->AnswerWith(answer);
    w.Key(Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(boxes_->Count(), 1);
    QCOMPARE(boxes_->Last().title, QStringLiteral("确认"));
    QCOMPARE(boxes_->Last().text, QStringLiteral("删除当前记录吗?"));
    QCOMPARE(boxes_->Last().buttons, (QStringList{"确定", "取消"}));
    QCOMPARE(StoredNumbers(*data_), left);
    QCOMPARE(w.grid->model()->rowCount(), left.size());
    // Two rows left means B2 was deleted and C3 became current. Otherwise B2 is still current.
    QCOMPARE(w.Value(Number), left.size() == 2 ? QStringLiteral("C3") : QStringLiteral("B2"));
    QCOMPARE(w.Cell(w.ViewRow(), 0).data().toString(), w.Value(Number));
    // Plain Delete asks nothing and deletes nothing.
    w.Key(Qt::Key_Delete);
    QCOMPARE(boxes_->Count(), 1);
}

// Return writes 名称 = "x" into row 0, leaving it in dsEdit. Left moves to 编号, where typing "y"
// opens an editor.
void DBGridTest::escapeDropsStepByStep() {
    GridWindow w(QStringLiteral("身份.db"));
    w.table.Open();
    w.Click(0, 1);
    w.Type(QStringLiteral("x"));
    w.Key(Qt::Key_Return); // written into the row: 名称 = "x"
    w.Key(Qt::Key_Left);
    w.Type(QStringLiteral("y")); // the editor holds "y" for 编号
    // First Esc: the editor's change only.
    w.Key(Qt::Key_Escape);
    QVERIFY(!w.grid->Editor());
    QCOMPARE(w.table.State(), TDataSetState::dsEdit);
    QCOMPARE(w.Value(Number), QStringLiteral("A1"));
    QCOMPARE(w.Value(Name), QStringLiteral("x"));
    // Second Esc: the row's changes.
    w.Key(Qt::Key_Escape);
    QCOMPARE(w.table.State(), TDataSetState::dsBrowse);
    QCOMPARE(w.Value(Name), QStringLiteral("甲"));
    QCOMPARE(w.Cell(0, 1).data().toString(), QStringLiteral("甲"));
    // An editor opened but not changed: Esc goes on to the row at once.
    w.Type(QStringLiteral("z"));
    w.Key(Qt::Key_Return);
    w.Key(Qt::Key_F2);
    w.Key(Qt::Key_Escape);
    QVERIFY(!w.grid->Editor());
    QCOMPARE(w.table.State(), TDataSetState::dsBrowse);
    QCOMPARE(w.Value(Number), QStringLiteral("A1"));
    QCOMPARE(StoredNumbers(*data_), (QStringList{"A1", "B2", "C3"}));
}

// A row is inserted at position 2 in front of C3, and D4 is written into it by Return. Esc cancels
// the insert, leaving three rows with C3 current at grid row 2.
void DBGridTest::escapeDropsANewRow() {
    GridWindow w(QStringLiteral("身份.db"));
    w.table.Open();
    w.Click(2, 0);
    w.Key(Qt::Key_Insert);
    w.Type(QStringLiteral("D4"));
    w.Key(Qt::Key_Return);
    w.Key(Qt::Key_Escape);
    QCOMPARE(w.table.State(), TDataSetState::dsBrowse);
    QCOMPARE(w.grid->model()->rowCount(), 3);
    QCOMPARE(w.Value(Number), QStringLiteral("C3"));
    QCOMPARE(w.ViewRow(), 2);
    QCOMPARE(StoredNumbers(*data_).size(), 3);
}

// Both columns are marked read-only. F2 and a typed X each open a read-only editor still showing
// 007. Return then leaves the table in browse.
void DBGridTest::readOnlyColumnsOpenButTakeNoTyping() {
    data_->AddOperator(QStringLiteral("007"), QString(), QStringLiteral("张三"),
                       QStringLiteral("A1"), QStringLiteral("管理员"));
    GridWindow w(QStringLiteral("人员.db"), {{QStringLiteral("编号"), QString(), 29, true},
                                             {QStringLiteral("姓名"), QString(), 38, true}});
    w.table.Open();
    for (auto open : {Qt::Key_F2, Qt::Key_X}) {
        w.Key(open);
        QLineEdit *editor = w.grid->Editor();
        QVERIFY(editor);
        QVERIFY(editor->isReadOnly());
        w.Type(QStringLiteral("abc"));
        QCOMPARE(editor->text(), QStringLiteral("007"));
        w.Key(Qt::Key_Return);
        QCOMPARE(w.table.State(), TDataSetState::dsBrowse);
        QCOMPARE(w.Value(QStringLiteral("编号")), QStringLiteral("007"));
    }
    // A blank row opens, cannot be filled in, and is dropped as the row moves.
    w.Key(Qt::Key_Insert);
    QCOMPARE(w.table.State(), TDataSetState::dsInsert);
    w.Type(QStringLiteral("9"));
    QCOMPARE(w.Value(QStringLiteral("编号")), QString());
    w.Key(Qt::Key_Return);
    w.Key(Qt::Key_Down);
    QCOMPARE(w.table.State(), TDataSetState::dsBrowse);
    QCOMPARE(data_->Rows(PersonnelTable()).size(), 1);
}

// On a read-only table typing opens at most a read-only editor. Insert, Down past the last row and
// Ctrl+Delete change nothing and raise no message box.
void DBGridTest::readOnlyTableTakesNoTypingNorNewRows() {
    GridWindow w(QStringLiteral("身份.db"));
    w.table.SetReadOnly(true);
    w.table.Open();
    w.Type(QStringLiteral("x"));
    QVERIFY(w.grid->Editor() == nullptr || w.grid->Editor()->isReadOnly());
    w.Key(Qt::Key_Escape);
    w.Key(Qt::Key_Insert);
    w.Key(Qt::Key_End, Qt::ControlModifier);
    w.Key(Qt::Key_Down);
    w.Key(Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(w.table.State(), TDataSetState::dsBrowse);
    QCOMPARE(boxes_->Count(), 0); // no confirmation, no error: nothing can change here
    QCOMPARE(StoredNumbers(*data_), (QStringList{"A1", "B2", "C3"}));
}

// A column worked out from its row: each row's own values, what a pending edit holds on
// the current row, repainted when a field it reads changes, and never typed into.
void DBGridTest::workedOutColumnReadsItsRow() {
    // Builds the cell text for a row position from the table's display text of columns 0 and 1.
    // For position 0 this gives "A1/甲".
    const auto both = [](const TTable &table, int position) {
        return table.DisplayText(position, 0) + QLatin1Char('/') + table.DisplayText(position, 1);
    };
    GridWindow w(QStringLiteral("身份.db"), {{Number, QString(), 40, true},
                                             {QStringLiteral("两者"), QString(), 80, false, both}});
    w.table.Open();
    QCOMPARE(w.grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("两者"));
    QCOMPARE(w.Cell(0, 1).data().toString(), QStringLiteral("A1/甲"));
    QCOMPARE(w.Cell(2, 1).data().toString(), QStringLiteral("C3/丙"));
    QVERIFY(w.grid->Model()->ColumnReadOnly(1)); // though not asked to be
    // Created before the edit, so it records the dataChanged signals caused by changing the field.
    QSignalSpy changed(w.grid->model(), &QAbstractItemModel::dataChanged);
    w.table.Edit();
    w.table.FieldByName(Name).SetAsString(QStringLiteral("新"));
    QCOMPARE(w.Cell(0, 1).data().toString(), QStringLiteral("A1/新"));
    bool repainted = false;
    // Each signal carries the top-left and bottom-right of the changed range. repainted becomes
    // true if any range covers cell (0, 1).
    for (const QList<QVariant> &signal : changed) {
        const auto from = signal[0].value<QModelIndex>(), to = signal[1].value<QModelIndex>();
        repainted |= from.row() <= 0 && to.row() >= 0 && from.column() <= 1 && to.column() >= 1;
    }
    QVERIFY(repainted);
    // Cancel puts row 0 back before the click. F2 on the computed column gives no editor or a
    // read-only one, and typing leaves the table in browse.
    w.table.Cancel();
    w.Click(1, 1);
    w.Key(Qt::Key_F2);
    QVERIFY(w.grid->Editor() == nullptr || w.grid->Editor()->isReadOnly());
    w.Type(QStringLiteral("x"));
    QCOMPARE(w.table.State(), TDataSetState::dsBrowse);
    QCOMPARE(StoredNumbers(*data_), (QStringList{"A1", "B2", "C3"}));
}

// OnCellClick is expected once, with the clicked column, for a left click on a cell that is not
// already current. The double click sequence also counts once. No event is expected for the
// current cell, headers, resizing, the right button, a release away from the press, a click in the
// editor or the keyboard.
void DBGridTest::cellClickTrigger_data() {
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<int>("events");
    QTest::addColumn<int>("column"); // passed with the event
    QTest::newRow("another row") << "another row" << 1 << 1;
    QTest::newRow("another cell of the current row") << "same row" << 1 << 1;
    QTest::newRow("the current cell") << "current cell" << 0 << -1;
    QTest::newRow("double click on another row") << "double click" << 1 << 1;
    QTest::newRow("title row") << "title" << 0 << -1;
    QTest::newRow("row indicator") << "indicator" << 0 << -1;
    QTest::newRow("column resizing") << "resize" << 0 << -1;
    QTest::newRow("right button") << "right" << 0 << -1;
    QTest::newRow("released below the rows") << "release outside" << 0 << -1;
    QTest::newRow("inside the open editor") << "in editor" << 0 << -1;
    QTest::newRow("keyboard") << "keys" << 0 << -1;
}

void DBGridTest::cellClickTrigger() {
    QFETCH(QString, gesture);
    QFETCH(int, events);
    QFETCH(int, column);
    GridWindow w(QStringLiteral("身份.db"));
    w.table.Open();
    QList<int> columns;
    // Records each column passed and checks that the sender is the grid itself.
    w.grid->OnCellClick = [&](QObject *sender, int c) {
        QCOMPARE(sender, w.grid);
        columns << c;
    };
    QWidget *viewport = w.grid->viewport();
    QHeaderView *titles = w.grid->horizontalHeader();
    if (gesture == "another row") {
        w.Click(2, 1);
    } else if (gesture == "same row") {
        w.Click(0, 1);
    } else if (gesture == "current cell") {
        // (0, 0) is already current after Open, so this click opens the editor instead of firing
        // the event.
        w.Click(0, 0);
        QVERIFY(w.grid->Editor());
    } else if (gesture == "double click") {
        // As the window system sends it: press, release, double click, release.
        w.Click(1, 1);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, w.CellCentre(1, 1));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, w.CellCentre(1, 1));
        QVERIFY(w.grid->Editor());
    } else if (gesture == "title") {
        // Five pixels inside column 1's title, on the horizontal header rather than a cell.
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                          QPoint(titles->sectionViewportPosition(1) + 5, titles->height() / 2));
    } else if (gesture == "indicator") {
        QHeaderView *indicator = w.grid->verticalHeader();
        QTest::mouseClick(
            indicator->viewport(), Qt::LeftButton, {},
            QPoint(indicator->width() / 2, indicator->sectionViewportPosition(2) + 3));
    } else if (gesture == "resize") {
        // One pixel inside the right edge of column 0's title, dragged 20 pixels right. The width
        // check proves the gesture really resized the column.
        const QPoint edge(titles->sectionViewportPosition(0) + titles->sectionSize(0) - 1,
                          titles->height() / 2);
        const int width = titles->sectionSize(0);
        QTest::mousePress(titles->viewport(), Qt::LeftButton, {}, edge);
        QTest::mouseMove(titles->viewport(), edge + QPoint(20, 0));
        QTest::mouseRelease(titles->viewport(), Qt::LeftButton, {}, edge + QPoint(20, 0));
        QVERIFY(titles->sectionSize(0) != width);
    } else if (gesture == "right") {
        w.Click(2, 1, Qt::RightButton);
    } else if (gesture == "release outside") {
        // Pressing on (2, 1) and releasing near the bottom-left corner of the viewport, below the
        // three rows. The press alone moves the table, but no event may follow.
        QTest::mousePress(viewport, Qt::LeftButton, {}, w.CellCentre(2, 1));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(5, viewport->height() - 3));
        QCOMPARE(w.table.RecNo(), 2); // the press moved all the same
    } else if (gesture == "in editor") {
        w.Key(Qt::Key_F2);
        QLineEdit *editor = w.grid->Editor();
        QVERIFY(editor);
        QTest::mouseClick(editor, Qt::LeftButton, {}, editor->rect().center());
    } else if (gesture == "keys") {
        w.Key(Qt::Key_Down);
        w.Key(Qt::Key_Right);
        w.Key(Qt::Key_End, Qt::ControlModifier);
    }
    // events is 0 or 1. With one event, its column must match the data row.
    QCOMPARE(columns.size(), events);
    if (events > 0)
        QCOMPARE(columns.first(), column);
}

// 改 leaves row 0 changed. The press on row 2 must store it before OnCellClick runs, so the handler
// sees C3 current and the table in browse.
void DBGridTest::cellClickSeesTheClickedRowCurrent() {
    GridWindow w(QStringLiteral("身份.db"));
    w.table.Open();
    w.Click(0, 1);
    w.Type(QStringLiteral("改")); // a changed row, stored by the press on another row
    QString seen;
    QStringList storedThen;
    w.grid->OnCellClick = [&](QObject *, int) {
        seen = w.Value(Number);
        storedThen = StoredNumbers(*data_);
        QCOMPARE(w.table.State(), TDataSetState::dsBrowse);
    };
    w.Click(2, 0);
    QCOMPARE(seen, QStringLiteral("C3"));
    QCOMPARE(data_->Rows(IdentityTable())[0].value(1).toString(), QStringLiteral("改"));
}

// B2 is deleted from the file while it is being edited, so storing it must fail. The click on row
// 2 then shows one critical message and fires no OnCellClick. The row stays in dsEdit with 改, and
// the grid's current row stays in step with RecNo.
void DBGridTest::failedStoreKeepsTheRowAndTheView() {
    GridWindow w(QStringLiteral("身份.db"));
    w.table.Open();
    w.Click(1, 1);
    w.Type(QStringLiteral("改"));
    w.Key(Qt::Key_Return);
    // Another object deletes the row being edited: storing it fails.
    data_->Exec(QStringLiteral("身份.db"), QStringLiteral("DELETE FROM 身份 WHERE 编号 = 'B2'"));
    int clicks = 0;
    w.grid->OnCellClick = [&](QObject *, int) { ++clicks; };
    w.Click(2, 0);
    QCOMPARE(boxes_->Count(), 1); // the engine's message
    QCOMPARE(boxes_->Last().icon, QMessageBox::Critical);
    QCOMPARE(clicks, 0);
    QCOMPARE(w.table.State(), TDataSetState::dsEdit);
    QCOMPARE(w.Value(Name), QStringLiteral("改"));
    QCOMPARE(w.ViewRow(), w.table.RecNo());
}

// With the table closed, moves, Insert, Ctrl+Delete and typing do nothing and show no message box.
void DBGridTest::closedTableShowsNoRows() {
    GridWindow w(QStringLiteral("身份.db"));
    QCOMPARE(w.grid->model()->rowCount(), 0);
    w.Key(Qt::Key_Down);
    w.Key(Qt::Key_Insert);
    w.Key(Qt::Key_Delete, Qt::ControlModifier);
    w.Type(QStringLiteral("x"));
    QCOMPARE(boxes_->Count(), 0);
    w.table.Open();
    w.Click(1, 0);
    w.Type(QStringLiteral("x"));
    // After Close the grid has no rows and no editor. Reopening shows A1 first with the stored
    // rows untouched.
    w.table.Close(); // an open editor and a pending edit go with the table
    QCOMPARE(w.grid->model()->rowCount(), 0);
    QVERIFY(!w.grid->Editor());
    w.table.Open();
    QCOMPARE(w.Value(Number), QStringLiteral("A1"));
    QCOMPARE(StoredNumbers(*data_), (QStringList{"A1", "B2", "C3"}));
}

// Rows on a damaged page cannot be read while the grid paints them: their cells show
// empty and the engine's message is shown once, not an empty grid standing for the error.
void DBGridTest::unreadableRowsShowTheError() {
    // A recursive query adds rows N1 to N600, so the table holds 603 rows spread over many pages.
    data_->Exec(
        QStringLiteral("身份.db"),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                       "WHERE i < 600) INSERT INTO 身份 SELECT 'N' || i, '名' || i FROM n"));
    const QString path = data_->FilePath(QStringLiteral("身份.db"));
    // Damages the page of table 身份 that PageOf returns for these arguments, so reading some rows
    // fails.
    QVERIFY(faults::DamagePage(path, faults::PageOf(path, QStringLiteral("身份"), "leaf", 1)));
    GridWindow w(QStringLiteral("身份.db"));
    w.table.Open();
    // Reads column 0 of every row, as painting would, so the damaged rows are actually read.
    for (int row = 0; row < w.grid->model()->rowCount(); ++row)
        w.Cell(row, 0).data();
    // QTRY waits in case the message is shown after the reads return. Exactly one box is expected,
    // its text containing 已损坏.
    QTRY_COMPARE(boxes_->Boxes().size(), 1);
    QVERIFY2(boxes_->Last().text.contains(QStringLiteral("已损坏")),
             qPrintable(boxes_->Last().text));
    // Waits a little longer to check that no second box follows.
    QTest::qWait(50);
    QCOMPARE(boxes_->Boxes().size(), 1);
}

QTEST_MAIN(DBGridTest)
#include "test_dbgrid.moc"
