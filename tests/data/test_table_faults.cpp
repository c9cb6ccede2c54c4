// Table objects on files that went wrong: damaged pages, a write cut off mid-commit, a
// directory the process may not write, a file replaced while open, a full disk. Every
// case ends in the right rows or a clear error; none reads as a good, shorter table.

#include "DataDirectory.h"
#include "Exceptions.h"
#include "FaultFixture.h"
#include "Schema.h"
#include "Table.h"
#include "TableFixture.h"
#include "TempDataDir.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kPeople = 300;

// A write that changes every row and adds many more: larger than the one-page cache the
// cut-off writer is given, so its pages reach the file before it dies.
const QByteArray kHalfWritten =
    "UPDATE 人员 SET 姓名 = 'half written'; "
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
    "INSERT INTO 人员 (编号, 姓名) SELECT 'X' || i, hex(randomblob(100)) FROM n;";

// 人员.db with kPeople rows whose names run "名字1", "名字2", ...
void FillPeople(TempDataDir &dir) {
    // One statement fills the table through a recursive CTE. For i from 1 to kPeople (300), it
    // inserts 编号 'J1' to 'J300', an empty 口令 and 姓名 '名字1' to '名字300'. Every row gets the same
    // clearance 'L1' / '一级'. The %1 placeholder takes kPeople.
    dir.Exec(QStringLiteral("人员.db"),
             QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < %1) INSERT INTO 人员 (编号, 口令, 姓名, 密级编号, 密级名称) "
                            "SELECT 'J' || i, '', '名字' || i, "
                            "'L1', '一级' FROM n")
                 .arg(kPeople));
}

// The table is named "Table1", which is the name error messages such as "Table1: ..." carry.
// readOnly is applied before Open. Open reports failure by throwing EDatabaseError, so every
// caller that expects a failure catches it. The returned pointer owns the table; a temporary
// result is destroyed at the end of its statement.
std::unique_ptr<TTable> Opened(const QString &directory, const QString &file,
                               bool readOnly = false) {
    auto table = std::make_unique<TTable>(QStringLiteral("Table1"));
    table->SetDatabaseName(directory);
    table->SetTableName(file);
    table->SetReadOnly(readOnly);
    table->Open();
    return table;
}

// Opens and reads every row the way the grid and the tool do, then checks the file.
// Returns the first error met, or the empty text when everything read as good.
QString ErrorOfReadingWhole(const QString &directory, const QString &file, int *rows) {
    // The try also covers Open, so a file that cannot be opened comes back as text just like a
    // file that fails while being read.
    try {
        auto table = Opened(directory, file, true);
        *rows = table->RecordCount();
        for (int row = 0; row < *rows; ++row) {
            // FieldCount is asked again for every row. DisplayText does not throw on a bad page;
            // it records the failure in ReadError, which is why the check comes only after the
            // whole pass.
            for (int column = 0; column < table->FieldCount(); ++column)
                table->DisplayText(row, column);
        }
        // A read failure is returned before CheckFile runs, so the caller sees the first error
        // met, not a later one.
        if (!table->ReadError().isEmpty())
            return table->ReadError();
        // CheckFile runs only once every cell has been read without a recorded error. Whatever it
        // throws is caught below and returned as its message.
        table->CheckFile();
    } catch (const EDatabaseError &error) {
        return error.Message();
    }
    // The empty text is the only result that means the whole file read as good.
    return QString();
}

} // namespace

// Each slot builds its own TempDataDir, so no case sees files another case left or damaged.
class TestTableFaults : public QObject {
    Q_OBJECT

private slots:
    // Every kind of damage expects the same "已损坏" text. The damage column only selects which
    // branch below spoils the file.
    void damagedFileIsAnError_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("table leaf page") << "table leaf"
                                         << "已损坏";
        QTest::newRow("table interior page") << "table interior"
                                             << "已损坏";
        QTest::newRow("index page") << "index leaf"
                                    << "已损坏";
        QTest::newRow("file cut to half") << "truncate"
                                          << "已损坏";
        QTest::newRow("schema format byte") << "schema format"
                                            << "已损坏";
    }
    void damagedFileIsAnError() {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        TempDataDir dir;
        FillPeople(dir);
        const QString path = dir.FilePath(QStringLiteral("人员.db"));
        // Each branch spoils a different part of the file: a table leaf, a table interior page, an
        // index leaf, the whole second half, or the schema format byte. For the cut, ReadAll runs
        // twice and size / 2 keeps the front half; a 40960-byte file keeps 20480 bytes.
        if (damage == "table leaf")
            QVERIFY(faults::DamagePage(path, faults::PageOf(path, "人员", "leaf", 1)));
        else if (damage == "table interior")
            QVERIFY(faults::DamagePage(path, faults::PageOf(path, "人员", "internal")));
        else if (damage == "index leaf")
            QVERIFY(faults::DamagePage(path, faults::PageOf(path, "人员_编号", "leaf")));
        else if (damage == "truncate")
            QVERIFY(faults::WriteAll(path,
                                     faults::ReadAll(path).left(faults::ReadAll(path).size() / 2)));
        else if (damage == "schema format") {
            QByteArray bytes = faults::ReadAll(path);
            bytes[47] = 9; // the schema format number, 1 to 4 in a sound file
            QVERIFY(faults::WriteAll(path, bytes));
        }
        // This confirms the damage took hold before the read, so a clean result from
        // ErrorOfReadingWhole would be a real miss.
        QVERIFY(faults::IntegrityOf(path) != "ok");

        int rows = -1;
        const QString error = ErrorOfReadingWhole(dir.Path(), "人员.db", &rows);
        QVERIFY2(error.contains(message), qPrintable(error));
        // The message must also carry the file's native path, so the user can tell which file is
        // bad.
        QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
    }

    // The grid asks for counts and cells while it paints and gets no exception: the
    // failure is kept and signalled once, never shown as blank rows alone.
    void readErrorWhileThePaintReadsIsSignalled() {
        TempDataDir dir;
        FillPeople(dir);
        const QString path = dir.FilePath(QStringLiteral("人员.db"));
        // Only one leaf page of 人员 is spoiled. Row 0 must still read whole with no error recorded,
        // which shows the error is not raised while opening.
        const int damaged = faults::PageOf(path, "人员", "leaf", 1);
        QVERIFY(faults::DamagePage(path, damaged));
        auto table = Opened(dir.Path(), "人员.db");
        // The spy is attached before any read, so no emission can be missed.
        QSignalSpy failed(table.get(), &TTable::ReadFailed);
        QCOMPARE(table->DisplayText(0, 2), QStringLiteral("名字1"));
        QVERIFY(table->ReadError().isEmpty());
        // RecordCount is asked on every pass, and each row's name cell is read the way a painting
        // grid would.
        for (int row = 0; row < table->RecordCount(); ++row)
            table->DisplayText(row, 2);
        QVERIFY2(table->ReadError().contains("已损坏"), qPrintable(table->ReadError()));
        // wait spins the event loop for up to one second, so the signal is expected to arrive
        // after the reads rather than during them. A count of 1 then shows that the many failing
        // reads signal only once.
        QVERIFY(failed.wait(1000));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(), table->ReadError());
    }

    void hotJournalIsRolledBackForAReader() {
        TempDataDir dir;
        FillPeople(dir);
        const QString path = dir.FilePath(QStringLiteral("人员.db"));
        // LeaveHotJournal leaves the file as kHalfWritten would at a cut-off commit: changed pages
        // in the file and a journal beside it.
        QVERIFY(faults::LeaveHotJournal(path, kHalfWritten));
        auto table = Opened(dir.Path(), "人员.db", true);
        // The table stays read-only, yet opening it still rolls the journal back. It reports the
        // original 300 rows, the last name is '名字300', the journal is gone and the integrity check
        // reads "ok".
        QVERIFY(table->ReadOnly());
        QCOMPARE(table->RecordCount(), kPeople);
        QCOMPARE(table->DisplayText(kPeople - 1, 2), QStringLiteral("名字%1").arg(kPeople));
        QVERIFY(!QFile::exists(path + "-journal"));
        QCOMPARE(faults::IntegrityOf(path), QStringLiteral("ok"));
    }

    void hotJournalWithoutWriteAccessNeedsRecovery() {
        TempDataDir dir;
        FillPeople(dir);
        const QString path = dir.FilePath(QStringLiteral("人员.db"));
        QVERIFY(faults::LeaveHotJournal(path, kHalfWritten));
        const QString directory = dir.Path();
        // Tables are made for their owner only; here another user may read, not write.
        const auto readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther;
        QVERIFY(QFile::setPermissions(path, readable));
        QVERIFY(QFile::setPermissions(path + "-journal", readable));
        // Nobody, not even the owner, may write the directory, so the journal can neither be
        // replayed nor deleted.
        QFile::setPermissions(directory, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                             QFile::ExeOther);
        // AsUnprivileged runs the lambda as a user other than the owner. The lambda's result is
        // either the word "opened" or the error message.
        const QString error = faults::AsUnprivileged([&] {
            try {
                // RecordCount makes the table actually read. The temporary table is destroyed at
                // the end of this statement.
                Opened(directory, "人员.db", true)->RecordCount();
                return QStringLiteral("opened");
            } catch (const EDatabaseError &error) {
                return error.Message();
            }
        });
        // Write access is restored before any QVERIFY, because a failing QVERIFY returns from the
        // slot and TempDataDir could then not remove its files.
        QFile::setPermissions(directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY2(error.contains("需要由能写入该文件及其目录的程序恢复"), qPrintable(error));
        // The message asks for recovery by a program that can write. It must not pass the state
        // off as a plain read-only file.
        QVERIFY2(!error.contains("只读"), qPrintable(error));
        // The journal is left in place for that later recovery.
        QVERIFY(QFile::exists(path + "-journal"));
    }

    // The file is writable, its directory is not: no journal can be made beside it.
    void unwritableDirectoryIsNamed() {
        TempDataDir dir;
        const QString directory = dir.Path();
        const QString path = dir.FilePath(QStringLiteral("身份.db"));
        // The file itself may be written by anyone, so only the directory stops the journal from
        // being made.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner |
                                                QFile::ReadOther | QFile::WriteOther));
        QFile::setPermissions(directory, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                             QFile::ExeOther);
        const QString result = faults::AsUnprivileged([&] {
            auto table = Opened(directory, "身份.db");
            table->Append();
            table->FieldByName("编号").SetAsString("L9");
            try {
                table->Post();
                return QStringLiteral("stored");
            } catch (const EDatabaseError &error) {
                // The new row stays pending for another try.
                const bool kept = table->State() == TDataSetState::dsInsert &&
                                  table->FieldByName("编号").AsString() == "L9";
                // The marker lets a single returned string carry both the message and whether the
                // pending row survived.
                return error.Message() + (kept ? "|kept" : "|lost");
            }
        });
        // This restores write access before the checks, for the same cleanup reason as in the
        // previous test.
        QFile::setPermissions(directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The expected directory is cleaned and given native separators, matching how the message
        // names it.
        QVERIFY2(result.contains(QStringLiteral("无法写入目录 '%1'")
                                     .arg(QDir::toNativeSeparators(QDir::cleanPath(directory)))),
                 qPrintable(result));
        QVERIFY2(result.endsWith("|kept"), qPrintable(result));
        // No row may reach the file.
        QVERIFY(dir.Rows(IdentityTable()).isEmpty());
    }

    void replacedFileRefusesTheWrite() {
        TempDataDir dir;
        dir.AddIdentity("L1", "一级");
        // The table is opened before the swap, so it still refers to the file it opened.
        auto table = Opened(dir.Path(), "身份.db");
        // Another table's file put in its place, as a copy over a running program does.
        const QString path = dir.FilePath(QStringLiteral("身份.db"));
        QVERIFY(QFile::remove(path));
        // After the remove and copy, a different file sits under the same name.
        QVERIFY(QFile::copy(dir.FilePath(QStringLiteral("权限.db")), path));
        table->Append();
        table->FieldByName("编号").SetAsString("L2");
        try {
            table->Post();
            QFAIL("a write to the replaced file was reported as stored");
        } catch (const EDatabaseError &error) {
            QVERIFY2(error.Message().contains("被替换或删除"), qPrintable(error.Message()));
        }
        // After the refusal, the new row is still pending with its value, so nothing the user
        // typed is lost.
        QCOMPARE(table->State(), TDataSetState::dsInsert);
        QCOMPARE(table->FieldByName("编号").AsString(), QStringLiteral("L2"));
    }

    void transactionKeepsOtherWritersOut() {
        TempDataDir dir;
        auto table = Opened(dir.Path(), "身份.db");
        table->StartTransaction();
        // Right after StartTransaction, a Locate on the empty table finds nothing.
        QVERIFY(!table->Locate("编号", "L1", loCaseInsensitive));
        sqlite3 *other = nullptr;
        // This is a second, raw connection that does not go through TTable.
        sqlite3_open(QFile::encodeName(dir.FilePath("身份.db")).constData(), &other);
        // BEGIN IMMEDIATE gets SQLITE_BUSY before the table has posted anything, so the
        // transaction already holds the write lock.
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_BUSY);
        table->Append();
        table->FieldByName("编号").SetAsString("L1");
        table->Post();
        table->Commit();
        // After Commit, the lock is free. The other connection takes it and at once gives it back
        // with ROLLBACK.
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE; ROLLBACK", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(other);
        QCOMPARE(dir.Rows(IdentityTable()).size(), 1);
    }

    // A row refused inside the transaction undoes only itself; Rollback undoes all.
    void refusedRowInsideTransactionUndoesOnlyItself_data() {
        QTest::addColumn<bool>("commit");
        QTest::newRow("commit") << true;
        QTest::newRow("rollback") << false;
    }
    void refusedRowInsideTransactionUndoesOnlyItself() {
        QFETCH(bool, commit);
        TempDataDir dir;
        // The identity table is replaced by one whose 名称 is NOT NULL, so a row without 名称 is
        // refused by the engine.
        dir.RemoveTable(IdentityTable());
        fixture::Exec(dir.FilePath("身份.db"),
                      "CREATE TABLE 身份 (编号 VARCHAR(10), 名称 VARCHAR(20) NOT NULL)");
        auto table = Opened(dir.Path(), "身份.db");
        table->StartTransaction();
        table->Append();
        table->FieldByName("编号").SetAsString("L1");
        table->FieldByName("名称").SetAsString("一级");
        table->Post();
        table->Append();
        table->FieldByName("编号").SetAsString("L2");
        // The refused Post leaves the row in insert state. Giving it 名称 then lets the same row
        // post inside the same transaction.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, table->Post());
        QCOMPARE(table->State(), TDataSetState::dsInsert);
        table->FieldByName("名称").SetAsString("二级");
        table->Post();
        if (commit)
            table->Commit();
        else
            table->Rollback();
        QVERIFY(!table->InTransaction());
        // Commit leaves two rows (L1 and L2) and Rollback leaves none. So the refusal neither
        // ended the transaction nor undid L1.
        QCOMPARE(table->RecordCount(), commit ? 2 : 0);
        QCOMPARE(dir.Rows(IdentityTable()).size(), commit ? 2 : 0);
    }

    void fullDiskKeepsThePendingRow() {
        QTemporaryDir mountPoint;
        QProcess mount;
        // Mounting a 96 KiB tmpfs needs privilege. Any failure to mount skips the test rather than
        // failing it.
        mount.start("mount", {"-t", "tmpfs", "-o", "size=96k", "tmpfs", mountPoint.path()});
        if (!mount.waitForFinished() || mount.exitStatus() != QProcess::NormalExit ||
            mount.exitCode() != 0)
            QSKIP("mounting a small tmpfs is not permitted here");
        // The guard unmounts on every exit from the slot, including a failed QCOMPARE.
        const auto unmount = qScopeGuard([&] { QProcess::execute("umount", {mountPoint.path()}); });
        const QString directory = mountPoint.path() + "/";
        const QString path = directory + "身份.db";
        fixture::Exec(path, "CREATE TABLE 身份 (编号 VARCHAR(10), 名称 TEXT)");
        int stored = 0;
        QString error;
        {
            auto table = Opened(directory, "身份.db");
            // Each 满 takes three bytes in UTF-8, so every row carries about 9000 bytes. The
            // 98304-byte mount fills long before 100 rows, and the loop stops at the first error.
            const QString big(3000, QChar(u'满'));
            for (int i = 0; i < 100 && error.isEmpty(); ++i) {
                table->Append();
                table->FieldByName("编号").SetAsString(QString::number(i));
                table->FieldByName("名称").SetAsString(big);
                try {
                    table->Post();
                    ++stored;
                } catch (const EDatabaseError &e) {
                    error = e.Message();
                    // At the failing Post, the row being added is still pending with its own
                    // number.
                    QCOMPARE(table->State(), TDataSetState::dsInsert);
                    QCOMPARE(table->FieldByName("编号").AsString(), QString::number(i));
                }
            }
        }
        // The inner block has already destroyed the table, so the file is closed before it is read
        // and checked here.
        const QStringList rows = fixture::Column(path, "SELECT 编号 FROM 身份");
        const QString integrity = faults::IntegrityOf(path);
        QVERIFY2(error.contains("磁盘已满"), qPrintable(error));
        QCOMPARE(integrity, QStringLiteral("ok"));
        // The rows on disk equal the Posts that succeeded: none stored by halves and none lost.
        QCOMPARE(rows.size(), stored);
    }
};

// The test runs under a core application without a GUI. Its event loop is what QSignalSpy::wait
// runs.
QTEST_GUILESS_MAIN(TestTableFaults)
#include "test_table_faults.moc"
