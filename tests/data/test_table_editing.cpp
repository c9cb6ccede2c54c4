// What the row operations do to the current row, the rows in table order and the file:
// Open/Close, Insert/Append/Edit/Post/Cancel/Delete, settling, the signals bound controls
// follow, and positional access for the grid, also with gaps in the rowids.

#include "Exceptions.h"
#include "Schema.h"
#include "Table.h"
#include "TableFixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TableEditing : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;
    std::unique_ptr<TTable> table_;

    TTable &OpenPeople(const QList<QPair<QString, QString>> &people) {
        fixture::AddPeople(path_, people);
        table_ = std::make_unique<TTable>(QStringLiteral("Table3"));
        table_->SetDatabaseName(dir_->path() + QLatin1Char('/'));
        table_->SetTableName(QStringLiteral("人员.db"));
        table_->Open();
        return *table_;
    }
    QString JobNo() { return table_->FieldByName(QStringLiteral("编号")).AsString(); }
    QStringList StoredJobNos() {
        return fixture::Column(path_, QStringLiteral("SELECT 编号 FROM 人员 ORDER BY rowid"));
    }
    // The "编号" column as the grid shows it, row by row.
    QStringList Shown() {
        QStringList shown;
        for (int i = 0; i < table_->RecordCount(); ++i)
            shown << table_->DisplayText(i, 0);
        return shown;
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        fixture::CreateTable(dir_->path(), PersonnelTable());
        path_ = dir_->filePath(QStringLiteral("人员.db"));
    }
    void cleanup() { table_.reset(); }

    void openOnAnOpenObjectKeepsRowAndPendingEdit() {
        TTable &t = OpenPeople({{"A1", "甲"}, {"A2", "乙"}});
        t.Next();
        t.Edit();
        t.FieldByName(QStringLiteral("姓名")).SetAsString(QStringLiteral("改"));
        QSignalSpy stateSpy(&t, &TTable::StateChanged);
        t.Open();
        QCOMPARE(stateSpy.count(), 0);
        QCOMPARE(t.State(), TDataSetState::dsEdit);
        QCOMPARE(JobNo(), QStringLiteral("A2"));
        QCOMPARE(t.FieldByName(QStringLiteral("姓名")).AsString(), QStringLiteral("改"));
    }

    void closeDropsPendingEditAndReopenStartsAtFirstRow() {
        TTable &t = OpenPeople({{"A1", "甲"}, {"A2", "乙"}});
        t.Last();
        t.Edit();
        t.FieldByName(QStringLiteral("姓名")).SetAsString(QStringLiteral("改"));
        TField &held = t.FieldByName(QStringLiteral("编号"));
        t.Close();
        QCOMPARE(held.AsString(), QString()); // a closed object reads as the empty text
        t.Open();
        QCOMPARE(JobNo(), QStringLiteral("A1"));
        t.Last();
        QCOMPARE(t.FieldByName(QStringLiteral("姓名")).AsString(), QStringLiteral("乙"));
        QCOMPARE(fixture::Column(path_, QStringLiteral("SELECT 姓名 FROM 人员 ORDER BY rowid")),
                 QStringList({"甲", "乙"}));
    }

    void insertShowsTheNewRowAtTheCurrentPlaceAndPostStoresItLast() {
        TTable &t = OpenPeople({{"A1", "甲"}, {"A2", "乙"}, {"A3", "丙"}});
        t.MoveTo(1);
        t.Insert();
        QCOMPARE(t.RecNo(), 1);
        QCOMPARE(t.RecordCount(), 4);
        QCOMPARE(Shown(), QStringList({"A1", "", "A2", "A3"}));
        t.FieldByName(QStringLiteral("编号")).SetAsString(QStringLiteral("N1"));
        QCOMPARE(Shown(), QStringList({"A1", "N1", "A2", "A3"}));
        t.Post();
        QCOMPARE(StoredJobNos(), QStringList({"A1", "A2", "A3", "N1"}));
        QCOMPARE(Shown(), QStringList({"A1", "A2", "A3", "N1"}));
        QCOMPARE(JobNo(), QStringLiteral("N1")); // it stays current
        QCOMPARE(t.RecNo(), 3);
    }

    void cancelInsertReturnsToTheRowBefore() {
        TTable &t = OpenPeople({{"A1", "甲"}, {"A2", "乙"}});
        t.MoveTo(1);
        t.Insert();
        t.FieldByName(QStringLiteral("编号")).SetAsString(QStringLiteral("N1"));
        t.Cancel();
        QCOMPARE(JobNo(), QStringLiteral("A2"));
        QCOMPARE(t.RecNo(), 1);
        QCOMPARE(StoredJobNos(), QStringList({"A1", "A2"}));
    }

    void appendShowsTheNewRowAfterTheLast() {
        TTable &t = OpenPeople({{"A1", "甲"}, {"A2", "乙"}});
        t.Append();
        QCOMPARE(t.RecNo(), 2);
        QCOMPARE(Shown(), QStringList({"A1", "A2", ""}));
        // Moving off a new row without changes drops it.
        t.MoveTo(0);
        QCOMPARE(t.State(), TDataSetState::dsBrowse);
        QCOMPARE(StoredJobNos(), QStringList({"A1", "A2"}));
        QCOMPARE(JobNo(), QStringLiteral("A1"));
    }

    // A grid move past a changed new row: the row is stored last and the target row is
    // still the one that was shown at the target place.
    void moveBelowAChangedNewRowLandsOnTheRowShownThere() {
        TTable &t = OpenPeople({{"A1", "甲"}, {"A2", "乙"}, {"A3", "丙"}});
        t.Insert(); // at position 0
        t.FieldByName(QStringLiteral("编号")).SetAsString(QStringLiteral("N1"));
        t.MoveTo(2); // shown there: A2
        QCOMPARE(JobNo(), QStringLiteral("A2"));
        QCOMPARE(StoredJobNos(), QStringList({"A1", "A2", "A3", "N1"}));
    }

    void editPostStoresOnlyThatRowAndCancelRestores() {
        TTable &t = OpenPeople({{"A1", "甲"}, {"A2", "乙"}});
        t.Edit();
        t.FieldByName(QStringLiteral("姓名")).SetAsString(QStringLiteral("改"));
        QVERIFY(t.Modified());
        QCOMPARE(t.DisplayText(0, 2), QStringLiteral("改")); // the grid shows the pending edit
        t.Cancel();
        QCOMPARE(t.FieldByName(QStringLiteral("姓名")).AsString(), QStringLiteral("甲"));
        t.Edit();
        t.FieldByName(QStringLiteral("姓名")).SetAsString(QStringLiteral("改"));
        t.Post();
        QCOMPARE(fixture::Column(path_, QStringLiteral("SELECT 姓名 FROM 人员 ORDER BY rowid")),
                 QStringList({"改", "乙"}));
        QCOMPARE(t.DisplayText(0, 2), QStringLiteral("改"));
    }

    void deleteMakesTheNextRowCurrentOrThePreviousAtTheEnd() {
        TTable &t = OpenPeople({{"A1", ""}, {"A2", ""}, {"A3", ""}});
        t.MoveTo(1);
        t.Delete();
        QCOMPARE(JobNo(), QStringLiteral("A3"));
        t.Delete();
        QCOMPARE(JobNo(), QStringLiteral("A1"));
        t.Delete();
        QCOMPARE(JobNo(), QString());
        QCOMPARE(t.RecNo(), -1);
        QVERIFY(t.IsEmpty());
        QVERIFY(t.Eof());
        QCOMPARE(StoredJobNos(), QStringList());
    }

    // Settling: a changed pending edit is stored, an unchanged one dropped.
    void settling_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("change");
        QTest::addColumn<QStringList>("stored");
        for (const char *operation : {"Insert", "Refresh", "Locate", "MoveTo", "Append"}) {
            QTest::addRow("%s after a change", operation)
                << operation << true << QStringList({"E1", "A2"});
            QTest::addRow("%s without a change", operation)
                << operation << false << QStringList({"A1", "A2"});
        }
    }
    void settling() {
        QFETCH(QString, operation);
        QFETCH(bool, change);
        QFETCH(QStringList, stored);
        TTable &t = OpenPeople({{"A1", ""}, {"A2", ""}});
        t.Edit();
        if (change)
            t.FieldByName(QStringLiteral("编号")).SetAsString(QStringLiteral("E1"));
        else // writing the value it holds is no change
            t.FieldByName(QStringLiteral("编号")).SetAsString(QStringLiteral("A1"));
        if (operation == "Insert")
            t.Insert();
        else if (operation == "Append")
            t.Append();
        else if (operation == "Refresh")
            t.Refresh();
        else if (operation == "Locate") // finds nothing, and still stores the edit first
            QVERIFY(!t.Locate(QStringLiteral("编号"), QStringLiteral("zz"), loCaseInsensitive));
        else
            t.MoveTo(1);
        QCOMPARE(StoredJobNos(), stored);
    }

    // Bound controls write what they hold when asked (RecordUpdating), before Post and
    // before settling looks at Modified().
    void boundControlWritesBeforePostAndSettle() {
        TTable &t = OpenPeople({{"A1", ""}, {"A2", ""}});
        QString heldByControl;
        connect(&t, &TTable::RecordUpdating, this, [&] {
            if (!heldByControl.isEmpty())
                t.FieldByName(QStringLiteral("姓名")).SetAsString(heldByControl);
        });
        t.Edit();
        heldByControl = QStringLiteral("控件");
        QVERIFY(!t.Locate(QStringLiteral("编号"), QStringLiteral("none"), loCaseInsensitive));
        QCOMPARE(fixture::Column(path_, QStringLiteral("SELECT 姓名 FROM 人员 ORDER BY rowid")),
                 QStringList({"控件", ""}));
        t.Next();
        t.Edit();
        heldByControl = QStringLiteral("再改");
        t.Post();
        QCOMPARE(fixture::Column(path_, QStringLiteral("SELECT 姓名 FROM 人员 ORDER BY rowid")),
                 QStringList({"控件", "再改"}));
    }

    void signalsFollowTheRowAndState() {
        TTable &t = OpenPeople({{"A1", ""}, {"A2", ""}});
        QSignalSpy state(&t, &TTable::StateChanged);
        QSignalSpy data(&t, &TTable::DataChanged);
        QSignalSpy field(&t, &TTable::FieldChanged);
        t.Next();
        QCOMPARE(data.count(), 1);
        t.Edit();
        QCOMPARE(state.count(), 1);
        t.FieldByName(QStringLiteral("姓名")).SetAsString(QStringLiteral("x"));
        QCOMPARE(field.count(), 1);
        QCOMPARE(field.at(0).at(0).toInt(), 2);
        t.FieldByName(QStringLiteral("姓名")).SetAsString(QStringLiteral("x")); // no change
        QCOMPARE(field.count(), 1);
        t.Post();
        QCOMPARE(state.count(), 2);
        t.Close();
        QCOMPARE(state.count(), 3);
    }

    void navigationFlags() {
        TTable &t = OpenPeople({{"A1", ""}, {"A2", ""}, {"A3", ""}});
        QVERIFY(t.Bof());
        QVERIFY(!t.Eof());
        t.Next();
        t.Next();
        QVERIFY(!t.Eof());
        t.Next();
        QVERIFY(t.Eof());
        QCOMPARE(JobNo(), QStringLiteral("A3"));
        t.First();
        QVERIFY(t.Bof());
        t.Prior();
        QVERIFY(t.Bof());
        QCOMPARE(JobNo(), QStringLiteral("A1"));
        t.MoveTo(99); // clamps
        QCOMPARE(JobNo(), QStringLiteral("A3"));
        t.MoveTo(-5);
        QCOMPARE(JobNo(), QStringLiteral("A1"));
        QCOMPARE(t.DisplayText(7, 0), QString());
        QCOMPARE(t.DisplayText(0, 9), QString());
        QVERIFY(t.ValueAt(-1, 0).isNull());
    }

    // Rowids with gaps (rows deleted in the middle, by this object or another) and more
    // rows than one cached block: every position still shows its row.
    void positionsWithGapsInTheRowids() {
        QList<QPair<QString, QString>> people;
        for (int i = 0; i < 300; ++i)
            people.append({QStringLiteral("P%1").arg(i), QString()});
        TTable &t = OpenPeople(people);
        QCOMPARE(t.RecordCount(), 300);
        QCOMPARE(t.DisplayText(299, 0), QStringLiteral("P299"));
        // Another writer leaves gaps; they are seen after Refresh.
        fixture::Exec(path_, QStringLiteral("DELETE FROM 人员 WHERE rowid % 7 = 0 OR rowid = 1;"));
        t.Refresh();
        QStringList expected;
        for (int i = 0; i < 300; ++i) {
            if ((i + 1) % 7 != 0 && i != 0)
                expected << QStringLiteral("P%1").arg(i);
        }
        QCOMPARE(Shown(), expected);
        QCOMPARE(JobNo(), QStringLiteral("P1")); // the current row was deleted: the next one
        // Own deletes in the middle of a gap-free run and at both ends.
        t.MoveTo(100);
        const QString hundredth = JobNo();
        t.Delete();
        expected.removeAll(hundredth);
        t.First();
        t.Delete();
        expected.removeFirst();
        t.Last();
        t.Delete();
        expected.removeLast();
        QCOMPARE(Shown(), expected);
        for (int position : {0, 63, 64, 65, 150, int(expected.size()) - 1}) {
            t.MoveTo(position);
            QCOMPARE(t.RecNo(), position);
            QCOMPARE(JobNo(), expected.at(position));
        }
        // The same positions from a fresh object, which finds the gaps itself.
        TTable other(QStringLiteral("Table1"));
        other.SetDatabaseName(dir_->path());
        other.SetTableName(QStringLiteral("人员"));
        other.Open();
        QCOMPARE(other.RecordCount(), int(expected.size()));
        QCOMPARE(other.DisplayText(150, 0), expected.at(150));
        other.Last();
        QCOMPARE(other.FieldByName(QStringLiteral("编号")).AsString(), expected.last());
    }

    // A new row gets the table's own default values once stored.
    void newRowTakesTheTablesDefaults() {
        const QString path = dir_->filePath(QStringLiteral("d.db"));
        fixture::Exec(path, QStringLiteral("CREATE TABLE d (a VARCHAR(5), b VARCHAR(5) "
                                           "DEFAULT 'def', c BOOLEAN);"));
        TTable t(QStringLiteral("Table2"));
        t.SetDatabaseName(dir_->path());
        t.SetTableName(QStringLiteral("d"));
        t.Open();
        t.Insert();
        t.FieldByName(QStringLiteral("a")).SetAsString(QStringLiteral("x"));
        t.Post();
        QCOMPARE(t.FieldByName(QStringLiteral("b")).AsString(), QStringLiteral("def"));
        QCOMPARE(t.FieldByName(QStringLiteral("c")).AsString(), QString());
        // A new row with no value at all can be stored too.
        t.Append();
        t.Post();
        QCOMPARE(fixture::Column(path, QStringLiteral("SELECT b FROM d ORDER BY rowid")),
                 QStringList({"def", "def"}));
    }
};

QTEST_GUILESS_MAIN(TableEditing)
#include "test_table_editing.moc"
