// The journal on its own: a record filled with who acted, where and when; the reader's
// filters, order and positions; a directory without a journal. On the files, and with
// RENSHI_TEST_STORE=server on a server whose tables the role reads directly.

#include "Exceptions.h"
#include "Journal.h"
#include "Schema.h"
#include "TableFixture.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <pwd.h>
#include <unistd.h>

namespace {

// Returns the path of the journal's file inside the test directory, built from the name the
// journal table gives for its file.
QString JournalFile(const QString &directory) {
    return QDir(directory).filePath(JournalTable().FileName());
}

// A journal row written by hand: (operator, event, target, time).
struct Made {
    // All four fields are text. The time must be an ISO UTC string like the ones Time() makes,
    // since it goes into the SQL as written.
    QString operatorNo, event, target, time;
};

// Writes every row in one BEGIN…COMMIT script, so the rows land together in the vector's order.
// Each row gets workstation 'ws', system user 'u' and empty content.
void AddRows(const QString &directory, const QVector<Made> &rows) {
    QString sql = QStringLiteral("BEGIN;");
    for (const Made &row : rows)
        sql += QStringLiteral("INSERT INTO 日志 (时间, 工作站, 系统用户, 操作员, 事件, 对象, 内容) "
                              "VALUES ('%1', 'ws', 'u', '%2', '%3', '%4', '');")
                   .arg(row.time, row.operatorNo, row.event, row.target);
    fixture::Exec(JournalFile(directory), sql + QStringLiteral("COMMIT;"));
}

// Time(3) gives "2026-12-17T10:03:00.000Z". The minute is padded to two digits so that the texts
// sort in time order. Minutes are expected to be 0 to 59.
QString Time(int minute) {
    return QStringLiteral("2026-12-17T10:%1:00.000Z").arg(minute, 2, 10, QLatin1Char('0'));
}

QStringList Targets(const QVector<JournalRow> &rows) {
    QStringList targets;
    for (const JournalRow &row : rows)
        targets << row.target;
    return targets;
}

// Asks for Count() + 5 rows from position 0, so each call also checks that a block running past
// the last row returns only the rows there are.
QStringList AllTargets(JournalReader &reader, bool oldestFirst = false) {
    return Targets(reader.Rows(0, reader.Count() + 5, oldestFirst));
}

} // namespace

class TestJournal : public QObject {
    Q_OBJECT

private slots:
    // Each test gets a fresh directory with an empty journal table. The acting operator is cleared
    // so that a record without an operator cannot pick up one set by an earlier test.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        fixture::CreateTable(dir_->path(), JournalTable());
        SetJournalOperator(QString());
    }
    // The acting operator is process-wide, so it is cleared again. Resetting the directory deletes
    // its files.
    void cleanup() {
        SetJournalOperator(QString());
        dir_.reset();
    }

    void aRecordSaysWhoActedWhereAndWhen() {
        SetJournalOperator(QStringLiteral("admin"));
        // The operator is left empty, so this entry takes the acting operator "admin" set just
        // above.
        RecordAt(dir_->path(), {{}, JournalEvent::SignedOut, QStringLiteral("admin"), {}});
        RecordAt(dir_->path(), {QStringLiteral("hr01"), JournalEvent::SignInFailed,
                                QStringLiteral("HR01"), QStringLiteral("失败次数：1")});
        QVERIFY(HasJournal(dir_->path()));
        const auto reader = OpenJournal(dir_->path(), {});
        // The default order is newest first, so rows[0] is the sign-in failure recorded second.
        const QVector<JournalRow> rows = reader->Rows(0, 10);
        QCOMPARE(rows.size(), 2);
        const JournalRow &failed = rows[0];
        static const QRegularExpression utc(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"));
        QVERIFY2(utc.match(failed.time).hasMatch(), qPrintable(failed.time));
        const QDateTime when = QDateTime::fromString(failed.time, Qt::ISODateWithMs);
        // The stored time must lie within a minute of now, as read in UTC.
        QVERIFY(qAbs(when.msecsTo(QDateTime::currentDateTimeUtc())) < 60000);
        QCOMPARE(failed.workstation, QSysInfo::machineHostName());
        // The system user is the login name of the effective user id.
        QCOMPARE(failed.systemUser, QString::fromLocal8Bit(getpwuid(geteuid())->pw_name));
        QCOMPARE(failed.operatorNo, QStringLiteral("hr01"));
        QCOMPARE(failed.event, JournalEvent::SignInFailed);
        QCOMPARE(failed.target, QStringLiteral("HR01"));
        QCOMPARE(failed.details, QStringLiteral("失败次数：1"));
        // An entry without an operator is the acting one's.
        QCOMPARE(rows[1].operatorNo, QStringLiteral("admin"));
        QCOMPARE(rows[1].details, QString());
    }

    void aRecordTooLongForItsColumnsIsCut() {
        // 100 characters of U+4E2D take 200 bytes in GB18030. The stored operator is expected to
        // be cut to 32 characters, the target with a quote and a comment marker to be stored as it
        // is, and the details to be cut from kJournalDetailsLimit + 50 to kJournalDetailsLimit.
        const QString longName(100, QChar(0x4e2d)); // two GB18030 bytes each
        RecordAt(dir_->path(), {longName, JournalEvent::OperatorAdded, QStringLiteral("x'; --"),
                                QString(kJournalDetailsLimit + 50, QLatin1Char('d'))});
        const JournalRow row = OpenJournal(dir_->path(), {})->Rows(0, 1).value(0);
        QCOMPARE(row.operatorNo, QString(32, QChar(0x4e2d)));
        QCOMPARE(row.target, QStringLiteral("x'; --"));
        QCOMPARE(row.details.size(), kJournalDetailsLimit);
    }

    // Traced against the six rows added in the test: "ADMIN" matches admin, Admin and ADMIN
    // (targets 1, 3, 5) but not ÄDMIN. "all at once" keeps admin-case sign-ins with minute 2 ≤
    // time < 6, so target 1 drops out and 5 and 3 remain.
    void theFilterPicksRows_data() {
        QTest::addColumn<QString>("operatorNo");
        QTest::addColumn<QString>("event");
        QTest::addColumn<int>("since"); // minute, -1 for no bound
        QTest::addColumn<int>("until");
        QTest::addColumn<QStringList>("targets"); // newest first
        const QString in = JournalEvent::SignedIn, out = JournalEvent::SignedOut;
        QTest::newRow("everything") << ""
                                    << "" << -1 << -1 << QStringList{"6", "5", "4", "3", "2", "1"};
        QTest::newRow("operator, letter case ignored")
            << "ADMIN"
            << "" << -1 << -1 << QStringList{"5", "3", "1"};
        QTest::newRow("operator is whole text") << "adm"
                                                << "" << -1 << -1 << QStringList{};
        QTest::newRow("non-ASCII letters are not folded") << "äDMIN"
                                                          << "" << -1 << -1 << QStringList{};
        QTest::newRow("event") << "" << out << -1 << -1 << QStringList{"6", "4"};
        QTest::newRow("since is inclusive") << ""
                                            << "" << 3 << -1 << QStringList{"6", "5", "4", "3"};
        QTest::newRow("until is exclusive") << ""
                                            << "" << -1 << 3 << QStringList{"2", "1"};
        QTest::newRow("all at once") << "admin" << in << 2 << 6 << QStringList{"5", "3"};
        QTest::newRow("quote is a value") << "x' OR '1'='1"
                                          << "" << -1 << -1 << QStringList{};
    }
    void theFilterPicksRows() {
        QFETCH(QString, operatorNo);
        QFETCH(QString, event);
        QFETCH(int, since);
        QFETCH(int, until);
        QFETCH(QStringList, targets);
        const QString in = JournalEvent::SignedIn, out = JournalEvent::SignedOut;
        AddRows(dir_->path(), {{"admin", in, "1", Time(1)},
                               {"hr01", in, "2", Time(2)},
                               {"Admin", in, "3", Time(3)},
                               {"hr01", out, "4", Time(4)},
                               {"ADMIN", in, "5", Time(5)},
                               {"ÄDMIN", out, "6", Time(6)}});
        // The filter's fields are in the order operator, event, since, until. The two bounds stay
        // unset unless the data row gives a minute.
        JournalFilter filter{operatorNo, event, {}, {}};
        if (since >= 0)
            filter.since = QDateTime::fromString(Time(since), Qt::ISODateWithMs);
        if (until >= 0)
            filter.until = QDateTime::fromString(Time(until), Qt::ISODateWithMs);
        const auto reader = OpenJournal(dir_->path(), filter);
        QCOMPARE(reader->Count(), targets.size());
        QCOMPARE(AllTargets(*reader), targets);
        // Oldest first must give the same rows in exactly the reverse order.
        std::reverse(targets.begin(), targets.end());
        QCOMPARE(AllTargets(*reader, true), targets);
    }

    // Blocks anywhere, in either order, on rows whose numbers have gaps and on rows that
    // have none, with and without a filter: each the same rows as one read of the whole.
    // Many rows: far enough apart that a pass places every few rows first.
    void blocksAnywhereAreTheRowsAtThosePositions_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("gaps");
        QTest::addColumn<QString>("event");
        QTest::newRow("dense") << 400 << false << "";
        QTest::newRow("gaps") << 400 << true << "";
        QTest::newRow("filtered") << 400 << false << JournalEvent::SignInFailed;
        QTest::newRow("filtered, gaps") << 400 << true << JournalEvent::SignInFailed;
        QTest::newRow("many rows, gaps") << 30000 << true << "";
    }
    void blocksAnywhereAreTheRowsAtThosePositions() {
        QFETCH(int, rows);
        QFETCH(bool, gaps);
        QFETCH(QString, event);
        // Inserts rows 1 to n, all at Time(1), each with its number as target text. Every third
        // row is SignInFailed and the rest are SignedIn. The doubled %% is turned back into SQL's
        // modulo operator after the placeholders are filled.
        fixture::Exec(JournalFile(dir_->path()),
                      QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                     "FROM n WHERE i < %1) INSERT INTO 日志 (时间, 操作员, 事件, "
                                     "对象) SELECT '%2', 'op', CASE WHEN i %% 3 = 0 THEN '%3' "
                                     "ELSE '%4' END, '' || i FROM n;")
                          .arg(rows)
                          .arg(Time(1), JournalEvent::SignInFailed, JournalEvent::SignedIn)
                          .replace(QStringLiteral("%%"), QStringLiteral("%")));
        // In a fresh table the rowid equals i, so this removes rowids 2, 9, 16, … and the run 100
        // to 130, leaving holes in the numbering.
        if (gaps)
            fixture::Exec(JournalFile(dir_->path()),
                          QStringLiteral("DELETE FROM 日志 WHERE rowid % 7 = 2 OR rowid "
                                         "BETWEEN 100 AND 130;"));
        const JournalFilter filter{{}, event, {}, {}};
        // A separate reader, read in one go, gives the reference order that every block is checked
        // against.
        const QStringList whole = AllTargets(*OpenJournal(dir_->path(), filter));
        // With the filter and gaps, 133 of 400 rows are every third one. 28 of those were deleted
        // (19 with rowid ≡ 9 mod 21, 10 in 100 to 130, 114 counted in both), leaving 105. So {90,
        // 64} still starts inside the rows.
        QVERIFY(whole.size() > 100);
        const auto reader = OpenJournal(dir_->path(), filter);
        QCOMPARE(reader->Count(), whole.size());
        QStringList reversed = whole;
        std::reverse(reversed.begin(), reversed.end());
        const int n = reader->Count();
        // Jumps both ways, each end, blocks over the end, a row alone.
        const QVector<QPair<int, int>> blocks{{n - 10, 64}, {37, 20},   {0, 1},   {n / 2, 30},
                                              {36, 3},      {n - 1, 5}, {90, 64}, {12, 40}};
        for (bool oldestFirst : {false, true}) {
            const QStringList &expected = oldestFirst ? reversed : whole;
            for (const auto &[position, count] : blocks)
                QCOMPARE(Targets(reader->Rows(position, count, oldestFirst)),
                         expected.mid(position, count));
        }
        // A position at the end or before the start gives an empty block rather than an error.
        QVERIFY(reader->Rows(n, 10).isEmpty());
        QVERIFY(reader->Rows(-1, 10).isEmpty());
    }

    // A reader keeps the set of rows there were when it opened. A later record shows only in a new
    // reader.
    void rowsRecordedAfterOpeningAreNotAmongThem() {
        AddRows(dir_->path(), {{"a", JournalEvent::SignedIn, "1", Time(1)}});
        const auto reader = OpenJournal(dir_->path(), {});
        RecordAt(dir_->path(), {QStringLiteral("b"), JournalEvent::SignedOut, "2", {}});
        QCOMPARE(reader->Count(), 1);
        QCOMPARE(AllTargets(*reader), QStringList{"1"});
        QCOMPARE(OpenJournal(dir_->path(), {})->Count(), 2);
    }

    // An empty journal opens without error and reads as zero rows.
    void anEmptyJournalHasNoRows() {
        const auto reader = OpenJournal(dir_->path(), {});
        QCOMPARE(reader->Count(), 0);
        QVERIFY(reader->Rows(0, 10).isEmpty());
    }

    // With the journal table removed, RecordAt does nothing and creates nothing. Opening the
    // reader throws EDatabaseError with a message pointing to renshi-admin upgrade.
    void withoutAJournalNothingIsRecordedAndReadingSaysHowToAddIt() {
        fixture::RemoveTable(JournalFile(dir_->path()));
        QVERIFY(!HasJournal(dir_->path()));
        RecordAt(dir_->path(), {QStringLiteral("a"), JournalEvent::SignedOut, "1", {}});
        QVERIFY(!HasJournal(dir_->path()));
        // On a server the journal is not a file, so only the files case checks that no file
        // appeared.
        if (!fixture::OnServer())
            QVERIFY(!QFileInfo::exists(JournalFile(dir_->path())));
        try {
            OpenJournal(dir_->path(), {});
            QFAIL("opened a journal that is not there");
        } catch (const EDatabaseError &error) {
            QVERIFY2(error.Message().contains(QStringLiteral("没有日志表，请用 renshi-admin "
                                                             "upgrade 添加")),
                     qPrintable(error.Message()));
        }
    }

private:
    // Created anew by init() for each test and released by cleanup().
    std::unique_ptr<QTemporaryDir> dir_;
};

// Runs the tests without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestJournal)
#include "test_journal.moc"
