// The data source between a table object and its controls: which table changes reach the
// controls as what, the write-back before a row is stored, automatic editing, and links
// or sources going away first.
#include "Application.h"
#include "DataDirectory.h"
#include "DataSource.h"
#include "Exceptions.h"
#include "MessageBoxRecorder.h"
#include "TempDataDir.h"

#include <QtTest>
#include <memory>

namespace {

// A control that logs what it hears and, when asked to write, writes what it holds.
class LoggingLink : public TDataLink {
public:
    QStringList log;
    QString pending; // a value for "名称" not yet written
    bool failOnUpdate = false;

    void ActiveChanged() override { log << QStringLiteral("active"); }
    void EditingChanged() override { log << QStringLiteral("editing"); }
    void DataSetChanged() override { log << QStringLiteral("data"); }
    void RecordChanged(int column) override { log << QStringLiteral("field %1").arg(column); }
    void UpdateData() override {
        log << QStringLiteral("update");
        if (failOnUpdate)
            throw EDatabaseError(QStringLiteral("写回失败"));
        if (!pending.isEmpty()) {
            DataSet()->FieldByName(QStringLiteral("名称")).SetAsString(pending);
            pending.clear();
        }
    }
};

} // namespace

class DataSourceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void relaysTheTablesChanges_data();
    void relaysTheTablesChanges();
    void controlsWriteWhatTheyHoldBeforeTheRowIsStored_data();
    void controlsWriteWhatTheyHoldBeforeTheRowIsStored();
    void failingControlIsShownAndTheOthersAreStillTold();
    void editFollowsAutoEditAndTheTable_data();
    void editFollowsAutoEditAndTheTable();
    void linksAndSourcesMayGoFirst();

private:
    std::unique_ptr<TApplication> app_;
    std::unique_ptr<TempDataDir> data_;
    std::unique_ptr<MessageBoxRecorder> boxes_;
    std::unique_ptr<TTable> table_;
    std::unique_ptr<TDataSource> source_;
};

void DataSourceTest::initTestCase() {
    app_ = std::make_unique<TApplication>();
}

void DataSourceTest::cleanupTestCase() {
    app_.reset();
}

void DataSourceTest::init() {
    data_ = std::make_unique<TempDataDir>();
    data_->AddIdentity(QStringLiteral("A1"), QStringLiteral("甲"));
    data_->AddIdentity(QStringLiteral("B2"), QStringLiteral("乙"));
    boxes_ = std::make_unique<MessageBoxRecorder>();
    table_ = std::make_unique<TTable>(QStringLiteral("Table2"));
    table_->SetDatabaseName(DataDirectory());
    table_->SetTableName(QStringLiteral("身份.db"));
    source_ = std::make_unique<TDataSource>(QStringLiteral("DataSource2"));
    source_->SetDataSet(table_.get());
}

void DataSourceTest::cleanup() {
    source_.reset();
    table_.reset();
    boxes_.reset();
    data_.reset();
}

void DataSourceTest::relaysTheTablesChanges_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("heard");
    QTest::newRow("Open") << "Open" << QStringList{"active", "data"};
    QTest::newRow("Close") << "Close" << QStringList{"active", "data"};
    QTest::newRow("Edit") << "Edit" << QStringList{"editing"};
    QTest::newRow("write a field") << "write" << QStringList{"editing", "field 1"};
    QTest::newRow("move") << "MoveTo" << QStringList{"data"};
    QTest::newRow("Insert") << "Insert" << QStringList{"editing", "data"};
    // Storing asks for the controls' values first.
    QTest::newRow("Post") << "Post" << QStringList{"editing", "update", "editing", "data"};
}

void DataSourceTest::relaysTheTablesChanges() {
    QFETCH(QString, operation);
    QFETCH(QStringList, heard);
    LoggingLink link;
    link.SetDataSource(source_.get());
    if (operation != "Open")
        table_->Open();
    link.log.clear();
    if (operation == "Open")
        table_->Open();
    else if (operation == "Close")
        table_->Close();
    else if (operation == "Edit")
        table_->Edit();
    else if (operation == "write") {
        table_->Edit();
        table_->FieldByName(QStringLiteral("名称")).SetAsString(QStringLiteral("新"));
    } else if (operation == "MoveTo")
        table_->MoveTo(1);
    else if (operation == "Insert")
        table_->Insert();
    else if (operation == "Post") {
        table_->Edit();
        table_->Post();
    }
    QCOMPARE(link.log, heard);
    QCOMPARE(boxes_->Count(), 0);
}

void DataSourceTest::controlsWriteWhatTheyHoldBeforeTheRowIsStored_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Post") << "Post";
    QTest::newRow("a move settles") << "MoveTo";
    QTest::newRow("Locate settles") << "Locate";
    QTest::newRow("Refresh settles") << "Refresh";
}

void DataSourceTest::controlsWriteWhatTheyHoldBeforeTheRowIsStored() {
    QFETCH(QString, how);
    LoggingLink link;
    link.SetDataSource(source_.get());
    table_->Open();
    QVERIFY(source_->Edit());
    // Nothing written to the row yet: only the control holds a change, and settling still
    // stores it rather than dropping an unchanged row.
    link.pending = QStringLiteral("新");
    if (how == "Post")
        table_->Post();
    else if (how == "MoveTo")
        table_->MoveTo(1);
    else if (how == "Locate")
        table_->Locate(QStringLiteral("编号"), QStringLiteral("B2"), loCaseInsensitive);
    else
        table_->Refresh();
    QCOMPARE(table_->State(), TDataSetState::dsBrowse);
    QCOMPARE(data_->Rows(IdentityTable())[0].value(1).toString(), QStringLiteral("新"));
}

void DataSourceTest::failingControlIsShownAndTheOthersAreStillTold() {
    LoggingLink failing;
    LoggingLink second;
    failing.SetDataSource(source_.get());
    second.SetDataSource(source_.get());
    table_->Open();
    failing.failOnUpdate = true;
    second.pending = QStringLiteral("新");
    table_->Edit();
    table_->Post(); // the error does not unwind through the table object
    QCOMPARE(boxes_->Texts(), QStringList{QStringLiteral("写回失败.")});
    QCOMPARE(table_->State(), TDataSetState::dsBrowse);
    QCOMPARE(data_->Rows(IdentityTable())[0].value(1).toString(), QStringLiteral("新"));
}

void DataSourceTest::editFollowsAutoEditAndTheTable_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<int>("state");
    QTest::newRow("browsing") << "" << true << int(TDataSetState::dsEdit);
    QTest::newRow("already inserting") << "Insert" << true << int(TDataSetState::dsInsert);
    QTest::newRow("AutoEdit off") << "no AutoEdit" << false << int(TDataSetState::dsBrowse);
    QTest::newRow("AutoEdit off, editing")
        << "no AutoEdit, Edit" << true << int(TDataSetState::dsEdit);
    QTest::newRow("read-only") << "read-only" << false << int(TDataSetState::dsBrowse);
    QTest::newRow("closed") << "closed" << false << int(TDataSetState::dsInactive);
    QTest::newRow("no rows: a new row") << "empty" << true << int(TDataSetState::dsInsert);
}

void DataSourceTest::editFollowsAutoEditAndTheTable() {
    QFETCH(QString, setup);
    QFETCH(bool, editing);
    QFETCH(int, state);
    if (setup == "empty")
        data_->Exec(QStringLiteral("身份.db"), QStringLiteral("DELETE FROM 身份"));
    if (setup == "read-only")
        table_->SetReadOnly(true);
    if (setup != "closed")
        table_->Open();
    if (setup == "Insert")
        table_->Insert();
    if (setup.startsWith("no AutoEdit"))
        source_->AutoEdit = false;
    if (setup.endsWith("Edit") && setup != "no AutoEdit")
        table_->Edit();
    QCOMPARE(source_->Edit(), editing);
    QCOMPARE(int(table_->State()), state);
    QCOMPARE(int(source_->State()), state);
    QCOMPARE(boxes_->Count(), 0); // refusing is silent
}

void DataSourceTest::linksAndSourcesMayGoFirst() {
    auto link = std::make_unique<LoggingLink>();
    link->SetDataSource(source_.get());
    link.reset(); // unlinked on the way out
    table_->Open();
    link = std::make_unique<LoggingLink>();
    link->SetDataSource(source_.get());
    QCOMPARE(link->DataSet(), table_.get());
    QVERIFY(link->Active());
    source_.reset();
    QCOMPARE(link->DataSource(), nullptr);
    QCOMPARE(link->DataSet(), nullptr);
    table_->Close(); // tells nobody
    QVERIFY(link->log.isEmpty());
    // A table going first leaves the source without one.
    source_ = std::make_unique<TDataSource>(QStringLiteral("DataSource2"));
    source_->SetDataSet(table_.get());
    table_.reset();
    QCOMPARE(source_->DataSet(), nullptr);
    QCOMPARE(source_->State(), TDataSetState::dsInactive);
    QVERIFY(!source_->Edit());
}

QTEST_MAIN(DataSourceTest)
#include "test_datasource.moc"
