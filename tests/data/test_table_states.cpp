// Every table operation in every state of a table object: what it leaves behind and the
// exact text of each error it raises.

#include "DataStore.h"
#include "Exceptions.h"
#include "Schema.h"
#include "Table.h"
#include "TableFixture.h"

#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

namespace {
enum class Setup { NeverOpened, Closed, Browse, BrowseEmpty, Editing, Inserting, ReadOnly };

using Operation = std::function<void(TTable &, TField *heldField)>;

const QString T = QStringLiteral("Table1: ");
} // namespace

Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(TDataSetState)

class TableStates : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        fixture::CreateTable(dir_->path(), PersonnelTable());
        path_ = dir_->filePath(QStringLiteral("人员.db"));
    }

    void operations_data() {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("error"); // empty: no error
        QTest::addColumn<TDataSetState>("stateAfter");
        QTest::addColumn<int>("storedRowsAfter");

        using S = TDataSetState;
        const Operation open = [](TTable &t, TField *) { t.Open(); };
        const Operation close = [](TTable &t, TField *) { t.Close(); };
        const Operation locate = [](TTable &t, TField *) {
            t.Locate(QStringLiteral("编号"), QStringLiteral("A2"), loCaseInsensitive);
        };
        const Operation locateMissingColumn = [](TTable &t, TField *) {
            t.Locate(QStringLiteral("工号"), QStringLiteral("A2"), loCaseInsensitive);
        };
        const Operation fieldByName = [](TTable &t, TField *) {
            t.FieldByName(QStringLiteral("编号"));
        };
        const Operation fieldByMissingName = [](TTable &t, TField *) {
            t.FieldByName(QStringLiteral("工号"));
        };
        const Operation fieldsFirst = [](TTable &t, TField *) { t.Fields(0); };
        const Operation fieldsPastLast = [](TTable &t, TField *) { t.Fields(t.FieldCount()); };
        const Operation fieldsNegative = [](TTable &t, TField *) { t.Fields(-1); };
        const Operation insert = [](TTable &t, TField *) { t.Insert(); };
        const Operation append = [](TTable &t, TField *) { t.Append(); };
        const Operation edit = [](TTable &t, TField *) { t.Edit(); };
        const Operation post = [](TTable &t, TField *) { t.Post(); };
        const Operation cancel = [](TTable &t, TField *) { t.Cancel(); };
        const Operation refresh = [](TTable &t, TField *) { t.Refresh(); };
        const Operation remove = [](TTable &t, TField *) { t.Delete(); };
        const Operation moveTo = [](TTable &t, TField *) { t.MoveTo(1); };
        const Operation next = [](TTable &t, TField *) { t.Next(); };
        const Operation write = [](TTable &, TField *f) { f->SetAsString(QStringLiteral("Z9")); };
        const Operation read = [](TTable &, TField *f) {
            if (!f->AsString().isEmpty() && f->FieldName().isEmpty())
                throw Exception(QStringLiteral("a field without a column has a value"));
        };
        const Operation renameTable = [](TTable &t, TField *) {
            t.SetTableName(QStringLiteral("身份.db"));
        };
        const Operation sameTableName = [](TTable &t, TField *) {
            t.SetTableName(QStringLiteral("人员.db"));
        };
        const Operation sameDirectory = [](TTable &t, TField *) {
            t.SetDatabaseName(t.DatabaseName());
        };
        const Operation otherDirectory = [](TTable &t, TField *) {
            t.SetDatabaseName(QStringLiteral("/nonexistent/"));
        };
        const QString closedText = T + QStringLiteral("无法在关闭的数据集上执行该操作");
        const QString notEditing = T + QStringLiteral("数据集不在修改或插入模式");
        const QString readOnly = T + QStringLiteral("无法修改只读的数据集");
        const QString openText = T + QStringLiteral("无法在打开的数据集上执行该操作");

        struct Row {
            const char *name;
            Setup setup;
            Operation operation;
            QString error;
            S after;
            int rows;
        };
        const Row rows[] = {
            // A closed object: before any Open, and after Close.
            {"never opened: Locate", Setup::NeverOpened, locate, closedText, S::dsInactive, 3},
            {"never opened: Fields", Setup::NeverOpened, fieldsFirst,
             QStringLiteral("列表索引越界 (0)"), S::dsInactive, 3},
            {"never opened: FieldByName", Setup::NeverOpened, fieldByName,
             T + QStringLiteral("未发现字段 '编号'"), S::dsInactive, 3},
            {"never opened: Post", Setup::NeverOpened, post, notEditing, S::dsInactive, 3},
            {"never opened: Cancel", Setup::NeverOpened, cancel, {}, S::dsInactive, 3},
            {"never opened: Close", Setup::NeverOpened, close, {}, S::dsInactive, 3},
            {"closed: Locate", Setup::Closed, locate, closedText, S::dsInactive, 3},
            {"closed: Insert", Setup::Closed, insert, closedText, S::dsInactive, 3},
            {"closed: Append", Setup::Closed, append, closedText, S::dsInactive, 3},
            {"closed: Edit", Setup::Closed, edit, closedText, S::dsInactive, 3},
            {"closed: Refresh", Setup::Closed, refresh, closedText, S::dsInactive, 3},
            {"closed: Delete", Setup::Closed, remove, closedText, S::dsInactive, 3},
            {"closed: MoveTo", Setup::Closed, moveTo, closedText, S::dsInactive, 3},
            {"closed: Post", Setup::Closed, post, notEditing, S::dsInactive, 3},
            {"closed: FieldByName", Setup::Closed, fieldByName,
             T + QStringLiteral("未发现字段 '编号'"), S::dsInactive, 3},
            {"closed: Fields", Setup::Closed, fieldsFirst, QStringLiteral("列表索引越界 (0)"),
             S::dsInactive, 3},
            {"closed: field kept from before, written", Setup::Closed, write, closedText,
             S::dsInactive, 3},
            {"closed: field kept from before, read", Setup::Closed, read, {}, S::dsInactive, 3},
            {"closed: Open", Setup::Closed, open, {}, S::dsBrowse, 3},
            {"closed: another table name", Setup::Closed, renameTable, {}, S::dsInactive, 3},

            // Browsing.
            {"browse: Post", Setup::Browse, post, notEditing, S::dsBrowse, 3},
            {"browse: write a field", Setup::Browse, write, notEditing, S::dsBrowse, 3},
            {"browse: FieldByName of a missing column", Setup::Browse, fieldByMissingName,
             T + QStringLiteral("未发现字段 '工号'"), S::dsBrowse, 3},
            {"browse: Locate on a missing column", Setup::Browse, locateMissingColumn,
             T + QStringLiteral("未发现字段 '工号'"), S::dsBrowse, 3},
            {"browse: Fields past the last column", Setup::Browse, fieldsPastLast,
             QStringLiteral("列表索引越界 (%1)").arg(PersonnelTable().columns.size()), S::dsBrowse,
             3},
            {"browse: Fields(-1)", Setup::Browse, fieldsNegative,
             QStringLiteral("列表索引越界 (-1)"), S::dsBrowse, 3},
            {"browse: Cancel", Setup::Browse, cancel, {}, S::dsBrowse, 3},
            {"browse: Open again", Setup::Browse, open, {}, S::dsBrowse, 3},
            {"browse: Edit", Setup::Browse, edit, {}, S::dsEdit, 3},
            {"browse: Insert", Setup::Browse, insert, {}, S::dsInsert, 3},
            {"browse: Append", Setup::Browse, append, {}, S::dsInsert, 3},
            {"browse: Delete", Setup::Browse, remove, {}, S::dsBrowse, 2},
            {"browse: Refresh", Setup::Browse, refresh, {}, S::dsBrowse, 3},
            {"browse: Close", Setup::Browse, close, {}, S::dsInactive, 3},
            {"browse: another table name", Setup::Browse, renameTable, openText, S::dsBrowse, 3},
            {"browse: the same table name", Setup::Browse, sameTableName, {}, S::dsBrowse, 3},
            {"browse: the same directory", Setup::Browse, sameDirectory, {}, S::dsBrowse, 3},
            {"browse: another directory", Setup::Browse, otherDirectory, openText, S::dsBrowse, 3},

            // A table without rows.
            {"empty: Edit starts a new row", Setup::BrowseEmpty, edit, {}, S::dsInsert, 0},
            {"empty: Delete", Setup::BrowseEmpty, remove,
             T + QStringLiteral("无法在空数据集上执行该操作"), S::dsBrowse, 0},
            {"empty: Next", Setup::BrowseEmpty, next, {}, S::dsBrowse, 0},
            {"empty: MoveTo", Setup::BrowseEmpty, moveTo, {}, S::dsBrowse, 0},

            // Editing the current row (its "编号" changed to "E1").
            {"edit: Post", Setup::Editing, post, {}, S::dsBrowse, 3},
            {"edit: Cancel", Setup::Editing, cancel, {}, S::dsBrowse, 3},
            {"edit: Edit again", Setup::Editing, edit, {}, S::dsEdit, 3},
            {"edit: write a field", Setup::Editing, write, {}, S::dsEdit, 3},
            {"edit: Insert settles, then inserts", Setup::Editing, insert, {}, S::dsInsert, 3},
            {"edit: Delete", Setup::Editing, remove, {}, S::dsBrowse, 2},
            {"edit: Close", Setup::Editing, close, {}, S::dsInactive, 3},
            {"edit: Open again", Setup::Editing, open, {}, S::dsEdit, 3},
            {"edit: Refresh", Setup::Editing, refresh, {}, S::dsBrowse, 3},

            // Inserting a new row (its "编号" set to "N1").
            {"insert: Post", Setup::Inserting, post, {}, S::dsBrowse, 4},
            {"insert: Cancel", Setup::Inserting, cancel, {}, S::dsBrowse, 3},
            {"insert: Delete drops the new row", Setup::Inserting, remove, {}, S::dsBrowse, 3},
            {"insert: Close", Setup::Inserting, close, {}, S::dsInactive, 3},
            {"insert: Append settles, then appends", Setup::Inserting, append, {}, S::dsInsert, 4},
            {"insert: Locate settles", Setup::Inserting, locate, {}, S::dsBrowse, 4},
            {"insert: MoveTo settles", Setup::Inserting, moveTo, {}, S::dsBrowse, 4},

            // Read-only on request.
            {"read-only: Insert", Setup::ReadOnly, insert, readOnly, S::dsBrowse, 3},
            {"read-only: Append", Setup::ReadOnly, append, readOnly, S::dsBrowse, 3},
            {"read-only: Edit", Setup::ReadOnly, edit, readOnly, S::dsBrowse, 3},
            {"read-only: Delete", Setup::ReadOnly, remove, readOnly, S::dsBrowse, 3},
            {"read-only: Post", Setup::ReadOnly, post, notEditing, S::dsBrowse, 3},
            {"read-only: write a field", Setup::ReadOnly, write, readOnly, S::dsBrowse, 3},
            {"read-only: Locate", Setup::ReadOnly, locate, {}, S::dsBrowse, 3},
            {"read-only: Refresh", Setup::ReadOnly, refresh, {}, S::dsBrowse, 3},
        };
        for (const Row &row : rows)
            QTest::newRow(row.name)
                << row.setup << row.operation << row.error << row.after << row.rows;
    }

    void operations() {
        QFETCH(Setup, setup);
        QFETCH(Operation, operation);
        QFETCH(QString, error);
        QFETCH(TDataSetState, stateAfter);
        QFETCH(int, storedRowsAfter);

        if (setup != Setup::BrowseEmpty)
            fixture::AddPeople(path_, {{"A1", "甲"}, {"A2", "乙"}, {"A3", "丙"}});
        TTable table(QStringLiteral("Table1"));
        table.SetDatabaseName(dir_->path() + QLatin1Char('/'));
        table.SetTableName(QStringLiteral("人员.db"));
        TField *held = nullptr;
        if (setup == Setup::ReadOnly)
            table.SetReadOnly(true);
        if (setup != Setup::NeverOpened) {
            table.Open();
            held = &table.FieldByName(QStringLiteral("编号"));
        }
        switch (setup) {
        case Setup::Closed:
            table.Close();
            break;
        case Setup::Editing:
            table.Edit();
            held->SetAsString(QStringLiteral("E1"));
            break;
        case Setup::Inserting:
            table.Insert();
            held->SetAsString(QStringLiteral("N1"));
            break;
        default:
            break;
        }

        QString raised;
        try {
            operation(table, held);
        } catch (const Exception &e) {
            raised = e.Message();
        }
        QCOMPARE(raised, error);
        QCOMPARE(table.State(), stateAfter);
        QCOMPARE(fixture::Column(path_, QStringLiteral("SELECT count(*) FROM 人员")).value(0),
                 QString::number(storedRowsAfter));
    }

    // The error classes matter to callers that tell a bad column position apart.
    void fieldsPastTheEndIsAListError() {
        fixture::AddPeople(path_, {{"A1", "甲"}});
        TTable table(QStringLiteral("Table2"));
        table.SetDatabaseName(dir_->path());
        table.SetTableName(QStringLiteral("人员.db"));
        table.Open();
        QVERIFY_THROWS_EXCEPTION(EListError, table.Fields(table.FieldCount()));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, table.FieldByName(QStringLiteral("x")));
        // Names are compared ignoring letter case; the column keeps its own spelling.
        fixture::Exec(dir_->filePath(QStringLiteral("t.db")),
                      QStringLiteral("CREATE TABLE t (\"Code\" VARCHAR(4));"));
        TTable other(QStringLiteral("Table3"));
        other.SetDatabaseName(dir_->path());
        other.SetTableName(QStringLiteral("t"));
        other.Open();
        QCOMPARE(other.FieldByName(QStringLiteral("CODE")).FieldName(), QStringLiteral("Code"));
    }

    // An Open that fails leaves the object closed, with the closed object's errors.
    void failedOpenLeavesTheObjectClosed() {
        TTable table(QStringLiteral("Table1"));
        table.SetDatabaseName(dir_->path());
        table.SetTableName(QStringLiteral("缺少.db"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, table.Open());
        QVERIFY(!table.Active());
        QCOMPARE(table.FieldCount(), 0);
        try {
            table.Locate(QStringLiteral("编号"), QStringLiteral("A1"), loCaseInsensitive);
            QFAIL("Locate on a closed object");
        } catch (const EDatabaseError &e) {
            QCOMPARE(e.Message(), T + QStringLiteral("无法在关闭的数据集上执行该操作"));
        }
        // A later Open tries again.
        table.SetTableName(QStringLiteral("人员.db"));
        table.Open();
        QVERIFY(table.Active());
    }

    // Only a store over the server's functions needs a sign-in before it serves rows (and
    // checks passwords itself); on the others the login window reads "口令".
    void onlyTheServersFunctionsNeedASignIn() {
        QCOMPARE(OpenDataStore(dir_->path())->NeedsSignIn(), fixture::OnApi());
    }

    void emptyTableName() {
        TTable table(QStringLiteral("Table1"));
        table.SetDatabaseName(dir_->path());
        try {
            table.Open();
            QFAIL("Open without a table name");
        } catch (const EDatabaseError &e) {
            QCOMPARE(e.Message(), T + QStringLiteral("未指定表名"));
        }
        QVERIFY(!table.Active());
    }
};

QTEST_GUILESS_MAIN(TableStates)
#include "test_table_states.moc"
