// A table object's writes with their journal records: what a rule sees of each change, a
// record stored with its write or neither, a journal that cannot be written refusing the
// change (the pending edit kept), and a directory without a journal working as before.
// On the files, and with RENSHI_TEST_STORE=server on a server read directly. On the files
// alone: a record waiting in the changed table's file until it moves into the journal.

#include "Backup.h"
#include "Exceptions.h"
#include "Journal.h"
#include "JournalFixture.h"
#include "JournalPrune.h"
#include "Schema.h"
#include "Table.h"
#include "TableFixture.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

using fixture::JournalFile;

QStringList JournalTargets(const QString &directory) {
    return fixture::Column(JournalFile(directory),
                           QStringLiteral("SELECT 对象 FROM 日志 ORDER BY rowid"));
}

// The targets of the records waiting in 身份.db to move into the journal.
QStringList Waiting(const QString &directory) {
    const QString path = QDir(directory).filePath(QStringLiteral("身份.db"));
    if (fixture::Column(path, QStringLiteral("SELECT name FROM sqlite_master WHERE name = "
                                             "'日志待转'"))
            .isEmpty())
        return {};
    return fixture::Column(path, QStringLiteral("SELECT 对象 FROM 日志待转 ORDER BY rowid"));
}

// Runs `work` inside an event loop, as the program's windows run; returns once the loop
// has ended, with whatever `work` left for the loop's next turn not yet done.
void InEventLoop(const std::function<void()> &work) {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        work();
        loop.quit();
    });
    loop.exec();
}

QStringList Names(const QString &directory) {
    return fixture::Column(QDir(directory).filePath(QStringLiteral("身份.db")),
                           QStringLiteral("SELECT 名称 FROM 身份 ORDER BY rowid"));
}

// A rule recording every change as its kind, target the first column's value.
JournalRule EveryChange(QVector<TableChange> *seen = nullptr) {
    return [seen](const TableChange &change) -> std::optional<JournalEntry> {
        if (seen != nullptr)
            seen->append(change);
        const QStringList &values = change.after.isEmpty() ? change.before : change.after;
        return JournalEntry{QStringLiteral("tester"), JournalEvent::IdentityChanged,
                            values.value(0), values.join(QLatin1Char('|'))};
    };
}

} // namespace

class TestJournalWrites : public QObject {
    Q_OBJECT

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        fixture::CreateTable(dir_->path(), IdentityTable());
        fixture::CreateTable(dir_->path(), JournalTable());
        fixture::Exec(QDir(dir_->path()).filePath(QStringLiteral("身份.db")),
                      QStringLiteral("INSERT INTO 身份 (编号, 名称) VALUES ('L1', '一级'), "
                                     "('L2', '二级');"));
        table_ = std::make_unique<TTable>(QStringLiteral("Table1"));
        table_->SetDatabaseName(dir_->path());
        table_->SetTableName(QStringLiteral("身份"));
        table_->Open();
    }
    void cleanup() {
        table_.reset();
        dir_.reset();
    }

    void theRuleSeesEachChangeAndItsRecordIsStored() {
        QVector<TableChange> seen;
        table_->SetJournalRule(EveryChange(&seen));
        table_->Edit();
        table_->FieldByName(QStringLiteral("名称")).SetAsString(QStringLiteral("首级"));
        table_->Post();
        table_->Append();
        table_->FieldByName(QStringLiteral("编号")).SetAsString(QStringLiteral("L3"));
        table_->Post();
        table_->First();
        table_->Delete();
        QCOMPARE(seen.size(), 3);
        const QStringList columns{QStringLiteral("编号"), QStringLiteral("名称")};
        QCOMPARE(seen[0].kind, TableChange::Kind::Updated);
        QCOMPARE(seen[0].columns, columns);
        QCOMPARE(seen[0].before, (QStringList{"L1", "一级"}));
        QCOMPARE(seen[0].after, (QStringList{"L1", "首级"}));
        QCOMPARE(seen[1].kind, TableChange::Kind::Inserted);
        QCOMPARE(seen[1].before, QStringList());
        QCOMPARE(seen[1].after, (QStringList{"L3", ""}));
        QCOMPARE(seen[2].kind, TableChange::Kind::Deleted);
        QCOMPARE(seen[2].before, (QStringList{"L1", "首级"}));
        QCOMPARE(seen[2].after, QStringList());
        QCOMPARE(JournalTargets(dir_->path()), (QStringList{"L1", "L3", "L1"}));
        QCOMPARE(Names(dir_->path()), (QStringList{"二级", "<null>"}));
    }

    void aRuleGivingNoRecordRecordsNothing() {
        table_->SetJournalRule([](const TableChange &) { return std::nullopt; });
        table_->Edit();
        table_->FieldByName(QStringLiteral("名称")).SetAsString(QStringLiteral("首级"));
        table_->Post();
        QCOMPARE(JournalTargets(dir_->path()), QStringList());
        QCOMPARE(Names(dir_->path()).value(0), QStringLiteral("首级"));
    }

    // Inside a transaction a record is undone with it, and kept with it.
    void aRecordInATransactionGoesWithIt_data() {
        QTest::addColumn<bool>("commit");
        QTest::newRow("rolled back") << false;
        QTest::newRow("committed") << true;
    }
    void aRecordInATransactionGoesWithIt() {
        QFETCH(bool, commit);
        table_->SetJournalRule(EveryChange());
        table_->StartTransaction();
        table_->Record(
            {QStringLiteral("tester"), JournalEvent::OperatorAdded, QStringLiteral("first"), {}});
        table_->Edit();
        table_->FieldByName(QStringLiteral("名称")).SetAsString(QStringLiteral("首级"));
        table_->Post();
        if (commit)
            table_->Commit();
        else
            table_->Rollback();
        QCOMPARE(JournalTargets(dir_->path()),
                 commit ? (QStringList{"first", "L1"}) : QStringList());
        QCOMPARE(Names(dir_->path()).value(0),
                 commit ? QStringLiteral("首级") : QStringLiteral("一级"));
    }

    // A journal that exists and cannot be written: the change is not stored, the error
    // names the journal, and the edit stays pending for another try.
    void aChangeWhoseRecordCannotBeWrittenIsNotStored_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("change");
        for (const char *change : {"update", "insert", "delete"}) {
            QTest::addRow("refusing, %s", change) << "refusing" << change;
            if (!fixture::OnServer()) {
                QTest::addRow("damaged, %s", change) << "damaged" << change;
                QTest::addRow("a link, %s", change) << "link" << change;
            }
        }
    }
    void aChangeWhoseRecordCannotBeWrittenIsNotStored() {
        QFETCH(QString, fault);
        QFETCH(QString, change);
        const QString journal = JournalFile(dir_->path());
        std::unique_ptr<fixture::RefusingJournal> refusing;
        if (fault == QLatin1String("refusing")) {
            refusing = std::make_unique<fixture::RefusingJournal>(dir_->path());
            if (!refusing->IsSet())
                QSKIP("no way to make the journal unwritable here");
        } else if (fault == QLatin1String("damaged")) {
            QFile file(journal);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray(4096, 'x'));
        } else {
            QFile::rename(journal, journal + QStringLiteral(".real"));
            QVERIFY(QFile::link(journal + QStringLiteral(".real"), journal));
        }
        table_->SetJournalRule(EveryChange());
        const TDataSetState pendingState =
            change == QLatin1String("insert") ? TDataSetState::dsInsert : TDataSetState::dsEdit;
        if (change == QLatin1String("insert"))
            table_->Append();
        else
            table_->Edit();
        table_->FieldByName(QStringLiteral("名称")).SetAsString(QStringLiteral("新名"));
        try {
            if (change == QLatin1String("delete"))
                table_->Delete();
            else
                table_->Post();
            QFAIL("stored a change without its record");
        } catch (const EDatabaseError &error) {
            QVERIFY2(error.Message().startsWith(QStringLiteral("无法写入日志：")),
                     qPrintable(error.Message()));
            QVERIFY2(error.Message().contains(fixture::NameInMessages(journal)),
                     qPrintable(error.Message()));
        }
        QCOMPARE(Names(dir_->path()), (QStringList{"一级", "二级"}));
        QCOMPARE(table_->State(), pendingState);
        QCOMPARE(table_->FieldByName(QStringLiteral("名称")).AsString(), QStringLiteral("新名"));
        refusing.reset();
        // Once the journal is sound again the same edit goes in with its record.
        if (fault != QLatin1String("refusing")) {
            QFile::remove(journal);
            fixture::CreateTable(dir_->path(), JournalTable());
        }
        if (change == QLatin1String("delete"))
            table_->Delete();
        else
            table_->Post();
        QCOMPARE(JournalTargets(dir_->path()).size(), 1);
    }

    // No journal: every write as before, without a word and without a journal made.
    void withoutAJournalWritesAreAsBefore() {
        fixture::RemoveTable(JournalFile(dir_->path()));
        if (fixture::OnServer())
            fixture::Exec(JournalFile(dir_->path()),
                          QStringLiteral("DELETE FROM 变更计数 WHERE 表 = '日志';"));
        table_->SetJournalRule(EveryChange());
        table_->Edit();
        table_->FieldByName(QStringLiteral("名称")).SetAsString(QStringLiteral("首级"));
        table_->Post();
        table_->StartTransaction();
        table_->Record({QStringLiteral("tester"), JournalEvent::SignedOut, {}, {}});
        table_->Delete();
        table_->Commit();
        QCOMPARE(Names(dir_->path()), (QStringList{"二级"}));
        QVERIFY(!HasJournal(dir_->path()));
        // A journal made while the table is open is written from the next write on.
        fixture::CreateTable(dir_->path(), JournalTable());
        table_->Edit();
        table_->FieldByName(QStringLiteral("名称")).SetAsString(QStringLiteral("次级"));
        table_->Post();
        QCOMPARE(JournalTargets(dir_->path()), QStringList{"L2"});
    }

    // The record is kept in the changed table's file in the change's own commit, and moves
    // into the journal at the event loop's next turn: the one who saved does not wait.
    void aRecordMovesIntoTheJournalAtTheLoopsNextTurn() {
        if (fixture::OnServer())
            QSKIP("the table files' own way");
        table_->SetJournalRule(EveryChange());
        QStringList waiting, journal;
        InEventLoop([&] {
            table_->Edit();
            table_->FieldByName(QStringLiteral("名称")).SetAsString(QStringLiteral("首级"));
            table_->Post();
            waiting = Waiting(dir_->path());
            journal = JournalTargets(dir_->path());
        });
        QCOMPARE(waiting, QStringList{"L1"});
        QCOMPARE(journal, QStringList());
        QCoreApplication::processEvents();
        QCOMPARE(JournalTargets(dir_->path()), QStringList{"L1"});
        QCOMPARE(Waiting(dir_->path()), QStringList());
    }

    // Records an earlier program left waiting (it ended before its loop turned again) go
    // into the journal before anything uses it: a read, the table's next record, pruning;
    // a backup puts them into its copy of the journal.
    void recordsLeftWaitingMoveBeforeTheJournalIsUsed_data() {
        QTest::addColumn<QString>("use");
        for (const char *use : {"read", "next record", "prune", "backup"})
            QTest::newRow(use) << use;
    }
    void recordsLeftWaitingMoveBeforeTheJournalIsUsed() {
        if (fixture::OnServer())
            QSKIP("the table files' own way");
        QFETCH(QString, use);
        const QString directory = dir_->path();
        fixture::LeaveWaitingRecord(QDir(directory).filePath(QStringLiteral("身份.db")),
                                    QStringLiteral("left"));
        if (use == QLatin1String("read")) {
            QCOMPARE(OpenJournal(directory, {})->Rows(0, 1).value(0).target,
                     QStringLiteral("left"));
        } else if (use == QLatin1String("next record")) {
            table_->SetJournalRule(EveryChange());
            table_->Edit();
            table_->FieldByName(QStringLiteral("名称")).SetAsString(QStringLiteral("首级"));
            table_->Post();
            QCOMPARE(JournalTargets(directory), (QStringList{"left", "L1"}));
        } else if (use == QLatin1String("prune")) {
            const QDateTime cut(QDate(2026, 12, 17), QTime(2, 0), Qt::UTC);
            QCOMPARE(PruneJournalAt(directory, cut,
                                    [](int deleted) {
                                        return JournalEntry{QStringLiteral("tester"),
                                                            JournalEvent::Pruned,
                                                            QString::number(deleted),
                                                            {}};
                                    }),
                     1);
            QCOMPARE(JournalTargets(directory), QStringList{"1"});
        } else {
            fixture::CreateTable(directory, PersonnelTable());
            fixture::CreateTable(directory, PermissionTable());
            QTemporaryDir destination;
            const BackupDone done = BackUpTables(directory, destination.path());
            QCOMPARE(JournalTargets(done.folder).value(0), QStringLiteral("left"));
            QCOMPARE(Waiting(done.folder), QStringList());
            return;
        }
        QCOMPARE(Waiting(directory), QStringList());
    }

    // A record that cannot move (the journal made unwritable after the save) waits on, and
    // the journal's reader says why instead of showing the journal without it.
    void aRecordThatCannotMoveWaitsAndTheReaderSaysWhy() {
        if (fixture::OnServer())
            QSKIP("the table files' own way");
        table_->SetJournalRule(EveryChange());
        InEventLoop([&] {
            table_->Edit();
            table_->FieldByName(QStringLiteral("名称")).SetAsString(QStringLiteral("首级"));
            table_->Post();
        });
        auto refusing = std::make_unique<fixture::RefusingJournal>(dir_->path());
        if (!refusing->IsSet())
            QSKIP("no way to make the journal unwritable here");
        QCoreApplication::processEvents();
        table_.reset(); // its close tries once more
        QCOMPARE(Waiting(dir_->path()), QStringList{"L1"});
        try {
            OpenJournal(dir_->path(), {});
            QFAIL("read the journal without the record waiting");
        } catch (const EDatabaseError &error) {
            QVERIFY2(error.Message().startsWith(QStringLiteral("无法写入日志：")),
                     qPrintable(error.Message()));
        }
        refusing.reset();
        QCOMPARE(OpenJournal(dir_->path(), {})->Count(), 1);
        QCOMPARE(Waiting(dir_->path()), QStringList());
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TTable> table_;
};

QTEST_GUILESS_MAIN(TestJournalWrites)
#include "test_journal_writes.moc"
