// Fault trials: writers killed at random moments, writers at once, and damaged files,
// each run many times. Bounded to seconds here; RENSHI_LONG_TRIALS=1 (scripts/bench) runs
// the large counts. RENSHI_TRIAL_SEED repeats a run. Each trial prints one line
// "TRIAL <name> trials=N failures=N ..." for the report.

#include "../data/TableFixture.h"
#include "Exceptions.h"
#include "FaultFixture.h"
#include "Schema.h"
#include "Table.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <csignal>

namespace {

// Any nonzero integer in RENSHI_LONG_TRIALS selects the long counts; an unset or non-numeric value
// reads as 0 and keeps the quick ones.
bool LongRun() {
    return qEnvironmentVariableIntValue("RENSHI_LONG_TRIALS") != 0;
}

int Count(int quick, int long_) {
    return LongRun() ? long_ : quick;
}

// `given` is true only when RENSHI_TRIAL_SEED is set and parses as an integer; otherwise the fixed
// seed is used, so two runs without the variable draw the same random sequence.
QRandomGenerator Random() {
    bool given = false;
    const quint32 seed = quint32(qEnvironmentVariableIntValue("RENSHI_TRIAL_SEED", &given));
    return QRandomGenerator(given ? seed : 20261216u);
}

// The admin tool is expected to sit in the same directory as this test binary, and initTestCase
// refuses to run without it.
QString ToolPath() {
    return QCoreApplication::applicationDirPath() + "/renshi-admin";
}

// The extra text is prefixed with a space only when given, so a bare report ends right after the
// failure count; stdout is flushed at once so the line reaches the report even if a later check
// aborts the test.
void Report(const char *name, int trials, int failures, const QString &more = {}) {
    std::printf("TRIAL %s trials=%d failures=%d%s\n", name, trials, failures,
                more.isEmpty() ? "" : qPrintable(" " + more));
    std::fflush(stdout);
}

// The integrity check as the next program to open the file sees it: a connection that may
// write, so that a journal left by a killed writer is rolled back first.
QString IntegrityAfterRecovery(const QString &path) {
    // The result starts as "<cannot open>" and is replaced by the first integrity_check row, which
    // is "ok" for a sound file, or by the engine's error message; the 3-second busy timeout lets
    // it wait out a lock another connection still holds.
    sqlite3 *db = nullptr;
    QString result = QStringLiteral("<cannot open>");
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
        SQLITE_OK) {
        sqlite3_busy_timeout(db, 3000);
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            result = QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        else
            result = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(statement);
    }
    // Called even when opening failed, since sqlite3_open_v2 can hand back a handle that still
    // needs closing.
    sqlite3_close(db);
    return result;
}

// Collapsing the column into a set makes lookups fast; a duplicated value is not visible in the
// result.
QSet<QString> Numbers(const QString &path, const QString &table, const QString &column) {
    const QStringList values =
        fixture::Column(path, QString("SELECT \"%1\" FROM \"%2\"").arg(column, table));
    return QSet<QString>(values.begin(), values.end());
}

// The directory is passed as the database name and the file as the table name; Open can throw, and
// callers that must survive that catch EDatabaseError.
std::unique_ptr<TTable> Opened(const QString &directory, const QString &file) {
    auto table = std::make_unique<TTable>(QStringLiteral("Trial"));
    table->SetDatabaseName(directory);
    table->SetTableName(file);
    table->Open();
    return table;
}

void AppendIdentity(TTable &table, const QString &number) {
    table.Append();
    table.FieldByName("编号").SetAsString(number);
    table.FieldByName("名称").SetAsString("试");
    table.Post();
}

// A child process that appends identities "<prefix><n>" for n = 0, 1, ... through a
// table object and writes n to `ackFd` once each Post has returned; never returns.
[[noreturn]] void AppendForever(const QString &directory, const QString &prefix, int ackFd) {
    // The acknowledgement is written only after Post returns, so the parent counts only rows the
    // table object reported as stored; _exit leaves the forked child without running the parent's
    // exit handlers, with 1 meaning an exception and 2 a failed pipe write.
    try {
        auto table = Opened(directory, "身份.db");
        for (int n = 0;; ++n) {
            AppendIdentity(*table, prefix + QString::number(n));
            const int acknowledged = n;
            if (write(ackFd, &acknowledged, sizeof acknowledged) != sizeof acknowledged)
                _exit(2);
        }
    } catch (...) {
        _exit(1);
    }
}

} // namespace

class TestFaultTrials : public QObject {
    Q_OBJECT

    QScopedPointer<QTemporaryDir> temp_;
    // Always ends in "/", so file names are appended directly.
    QString dir_;

    // Has the tool create a fresh set of database files in dir_, allowing up to 60 seconds for it
    // to finish.
    void Init() {
        QProcess init;
        init.start(ToolPath(), {"init", dir_});
        QVERIFY(init.waitForFinished(60000));
        QCOMPARE(init.exitCode(), 0);
    }

private slots:
    void initTestCase() {
        QVERIFY2(QFileInfo(ToolPath()).isExecutable(), qPrintable(ToolPath() + " not built"));
    }
    // Each test function gets its own temporary directory, so trials never see files left by an
    // earlier test.
    void init() {
        temp_.reset(new QTemporaryDir);
        QVERIFY(temp_->isValid());
        dir_ = temp_->path() + "/";
    }

    // The tool killed at a random moment of a write: the file stays sound and every write
    // the tool reported done is there, once.
    void killTheToolDuringWrites() {
        Init();
        auto random = Random();
        const QString path = dir_ + "身份.db";
        const int trials = Count(30, 500);
        QElapsedTimer clock;
        clock.start();
        QProcess probe;
        probe.start(ToolPath(), {"add-identity", "--dir", dir_, "P0", "试"});
        QVERIFY(probe.waitForFinished(60000));
        // One uncut run measures a normal write time, at least 5 ms; kill delays are drawn below
        // 1.25 times that, e.g. usual 80 gives delays 0..99 ms, so some runs finish and others are
        // cut mid-write.
        const qint64 usual = std::max<qint64>(clock.elapsed(), 5);

        QSet<QString> acknowledged;
        int failures = 0, killed = 0;
        for (int i = 0; i < trials; ++i) {
            const QString number = "K" + QString::number(i);
            QProcess tool;
            tool.start(ToolPath(), {"add-identity", "--dir", dir_, number, "试"});
            QVERIFY(tool.waitForStarted());
            const int delay = int(random.bounded(usual + usual / 4));
            // waitForFinished returns false when the delay runs out first; only then is the tool
            // killed.
            if (!tool.waitForFinished(delay)) {
                kill(pid_t(tool.processId()), SIGKILL);
                ++killed;
            }
            // Reaps the process whether it finished or was killed, so exitStatus and exitCode
            // below are final.
            tool.waitForFinished(60000);
            // Only a normal exit with code 0 counts as a write the tool reported done; killed runs
            // may or may not have stored their number.
            if (tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0)
                acknowledged << number;
            const QString integrity = IntegrityAfterRecovery(path);
            if (integrity != "ok") {
                ++failures;
                qWarning("trial %d: integrity: %s", i, qPrintable(integrity));
            }
        }
        const QStringList stored = fixture::Column(path, "SELECT 编号 FROM 身份");
        const QSet<QString> present(stored.begin(), stored.end());
        for (const QString &number : std::as_const(acknowledged)) {
            if (!present.contains(number)) {
                ++failures;
                qWarning("acknowledged %s is missing", qPrintable(number));
            }
        }
        // A list longer than its set means some number appears in more than one row.
        if (present.size() != stored.size()) {
            ++failures;
            qWarning("a number is stored twice");
        }
        Report("kill-tool", trials, failures,
               QString("killed=%1 acknowledged=%2").arg(killed).arg(acknowledged.size()));
        QCOMPARE(failures, 0);
    }

    // A process writing through table objects killed at random moments.
    void killTheTableLayerDuringWrites() {
        Init();
        auto random = Random();
        const QString path = dir_ + "身份.db";
        const int trials = Count(30, 500);
        int failures = 0;
        qint64 acknowledgedTotal = 0;
        for (int i = 0; i < trials; ++i) {
            // A fresh pipe per trial carries the child's acknowledged counters back to the parent.
            int channel[2];
            QVERIFY(pipe(channel) == 0);
            const QString prefix = QString("T%1_").arg(i);
            const pid_t child = fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                close(channel[0]);
                AppendForever(dir_, prefix, channel[1]);
            }
            // The parent must close its write end, or the read loop below would never see
            // end-of-file after the child dies.
            close(channel[1]);
            // The writer runs between 1 ms and 400 ms before being killed, long enough for
            // anything from zero to many appends.
            QThread::usleep(random.bounded(1000u, 400000u));
            kill(child, SIGKILL);
            int status = 0;
            waitpid(child, &status, 0);
            // A child that was not killed by the signal left through _exit, meaning it hit an
            // exception or a pipe error.
            if (!WIFSIGNALED(status)) {
                ++failures; // the writer stopped by itself: it met an error
                qWarning("trial %d: the writer ended with %d", i, status);
            }
            // The last whole counter read is the highest acknowledged n; -1 means none, so the
            // total grows by last + 1, e.g. 0 for -1 and 5 for 4.
            int last = -1, n = 0;
            while (read(channel[0], &n, sizeof n) == sizeof n)
                last = n;
            close(channel[0]);
            acknowledgedTotal += last + 1;
            const QString integrity = IntegrityAfterRecovery(path);
            const QSet<QString> present = Numbers(path, "身份", "编号");
            int missing = 0;
            // Every identity from prefix0 through the last acknowledged one must be present after
            // recovery.
            for (int k = 0; k <= last; ++k)
                missing += present.contains(prefix + QString::number(k)) ? 0 : 1;
            if (integrity != "ok" || missing > 0) {
                ++failures;
                qWarning("trial %d: integrity %s, %d acknowledged rows missing", i,
                         qPrintable(integrity), missing);
            }
        }
        Report("kill-table-layer", trials, failures,
               QString("acknowledged=%1").arg(acknowledgedTotal));
        QCOMPARE(failures, 0);
    }

    // Tool runs and table objects writing the same table at once: every number once, every
    // acknowledged write there, and nobody told the table is locked.
    void writersAtOnce() {
        Init();
        const QString path = dir_ + "身份.db";
        const int rounds = Count(3, 30);
        int failures = 0, runs = 0;
        for (int round = 0; round < rounds; ++round) {
            std::vector<std::unique_ptr<QProcess>> tools;
            // i / 2 gives each of the numbers 0..3 to two tools, e.g. i = 0 and 1 both write
            // R<round>_0.
            for (int i = 0; i < 8; ++i) {
                // Each number twice: one of the two must be refused.
                const QString number = QString("R%1_%2").arg(round).arg(i / 2);
                tools.push_back(std::make_unique<QProcess>());
                tools.back()->start(ToolPath(), {"add-identity", "--dir", dir_, number, "试"});
            }
            // The table object appends its 20 rows while the eight tools are still running, so
            // both kinds of writer compete for the same file.
            auto table = Opened(dir_, "身份.db");
            for (int k = 0; k < 20; ++k) {
                try {
                    AppendIdentity(*table, QString("O%1_%2").arg(round).arg(k));
                } catch (const EDatabaseError &error) {
                    ++failures;
                    qWarning("table object: %s", qPrintable(error.Message()));
                }
            }
            QMap<QString, int> successes;
            for (int i = 0; i < int(tools.size()); ++i) {
                QProcess &tool = *tools[size_t(i)];
                tool.waitForFinished(60000);
                ++runs;
                const QString err = QString::fromUtf8(tool.readAllStandardError());
                // Any tool whose stderr contains the locked-table wording counts as a failure,
                // since no writer should be turned away by a lock.
                if (err.contains("锁定")) {
                    ++failures;
                    qWarning("tool: %s", qPrintable(err));
                }
                // Successes are keyed by the same number the tool was given, so each key collects
                // the results of its two tools.
                if (tool.exitCode() == 0)
                    ++successes[QString("R%1_%2").arg(round).arg(i / 2)];
            }
            const QStringList stored = fixture::Column(path, "SELECT 编号 FROM 身份");
            for (int i = 0; i < 4; ++i) {
                const QString number = QString("R%1_%2").arg(round).arg(i);
                // Exactly one of the two tools may succeed and exactly one row may hold the
                // number.
                if (successes.value(number) != 1 || stored.count(number) != 1) {
                    ++failures;
                    qWarning("%s: %d successes, %d rows", qPrintable(number),
                             successes.value(number), int(stored.count(number)));
                }
            }
            for (int k = 0; k < 20; ++k)
                failures += stored.count(QString("O%1_%2").arg(round).arg(k)) == 1 ? 0 : 1;
        }
        Report("writers-at-once", rounds, failures, QString("tool-runs=%1").arg(runs));
        QCOMPARE(failures, 0);
    }

    // Bit flips, cuts and page-size changes of a sound file, read whole by a table object:
    // the right rows or a clear error, and never a file that fails the engine's integrity
    // check read as good.
    void mutatedFiles() {
        Init();
        const QString source = dir_ + "人员.db";
        // Fills the people table with 400 generated rows so the file spans several pages before it
        // is damaged.
        fixture::Exec(source, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                              "WHERE i < 400) INSERT INTO 人员 (编号, 口令, 姓名, 密级编号, "
                              "密级名称) SELECT 'J' || i, '', '名字' || i, "
                              "'A1', '管理员' FROM n");
        // Each trial damages a fresh copy of these sound bytes, so damage never accumulates across
        // trials.
        const QByteArray sound = faults::ReadAll(source);
        QTemporaryDir work;
        const QString directory = work.path() + "/";
        const QString path = directory + "人员.db";
        auto random = Random();
        const int trials = Count(200, 3000);
        int failures = 0, unsound = 0, errors = 0, caughtByReading = 0, good = 0;
        for (int i = 0; i < trials; ++i) {
            QByteArray bytes = sound;
            const int kind = int(random.bounded(4));
            if (kind == 0) { // one to three flipped bits
                for (int flips = 1 + int(random.bounded(3)); flips > 0; --flips)
                    bytes[random.bounded(int(bytes.size()))] ^= char(1 << random.bounded(8));
            } else if (kind == 1) { // cut short
                // The new length is drawn from 0 to size - 1, so the file always loses at least
                // its last byte.
                bytes.truncate(random.bounded(int(bytes.size())));
            } else if (kind == 2) {                           // another page size in the header
                // Bytes 16 and 17 hold the page size big-endian; shift 12 writes 0x10 0x00, i.e.
                // 4096.
                const int shift = 9 + int(random.bounded(8)); // 512 .. 65536
                bytes[16] = char((1 << shift) >> 8);
                bytes[17] = char((1 << shift) & 0xff);
            } else { // a page's header overwritten
                // Pages are taken as 4096 bytes; on page 1 the write skips the 100-byte file
                // header, e.g. page 3 starts at offset 8192.
                const int page = 1 + int(random.bounded(int(bytes.size() / 4096)));
                const int at = (page - 1) * 4096 + (page == 1 ? 100 : 0);
                for (int k = 0; k < 8; ++k)
                    bytes[at + k] = char(random.bounded(256));
            }
            QFile::remove(path);
            QVERIFY(faults::WriteAll(path, bytes));
            // The engine's own verdict is taken before the table object reads, so it can be
            // compared with what the table object reports.
            const bool sane = faults::IntegrityOf(path) == "ok";
            unsound += sane ? 0 : 1;

            QString error;
            bool readingCaughtIt = false;
            // Set just before CheckFile, so a caught exception can be told apart as coming from
            // reading or from the explicit check.
            bool checking = false;
            QStringList names;
            try {
                auto table = Opened(directory, "人员.db");
                const int rows = table->RecordCount();
                const TField *name = table->FindField("姓名");
                for (int row = 0; row < rows && name; ++row)
                    names << table->DisplayText(row, name->Index());
                // A read error recorded without an exception still counts as the damage being
                // caught while reading.
                if (!table->ReadError().isEmpty()) {
                    error = table->ReadError();
                    readingCaughtIt = true;
                } else {
                    checking = true;
                    table->CheckFile();
                }
            } catch (const EDatabaseError &e) {
                error = e.Message();
                // An exception thrown before CheckFile started is attributed to reading.
                readingCaughtIt = !checking;
            }
            if (!error.isEmpty()) {
                ++errors;
                // Only unsound files count toward caught-while-reading; an error on a sound file
                // still counts as an error.
                caughtByReading += readingCaughtIt && !sane ? 1 : 0;
                // Every error must name the damaged file in native path form, or it is counted as
                // unclear.
                if (!error.contains(QDir::toNativeSeparators(path))) {
                    ++failures;
                    qWarning("case %d: unclear error: %s", i, qPrintable(error));
                }
            } else if (!sane) {
                ++failures;
                qWarning("case %d (kind %d): fails the integrity check, read as good", i, kind);
            } else {
                ++good;
                // A sound file may still hold a flipped bit inside a value: what the table
                // object shows must be what the engine itself reads.
                QStringList expected;
                // The "<null>" text is mapped to an empty string so it compares equal with the
                // table object's display text for an empty value.
                for (const QString &value : fixture::Column(path, "SELECT 姓名 FROM 人员"))
                    expected << (value == "<null>" ? QString() : value);
                if (names != expected) {
                    ++failures;
                    qWarning("case %d: rows differ from the engine's own reading", i);
                }
            }
        }
        Report("mutated-files", trials, failures,
               QString("unsound=%1 errors=%2 caught-while-reading=%3 read-good=%4")
                   .arg(unsound)
                   .arg(errors)
                   .arg(caughtByReading)
                   .arg(good));
        QCOMPARE(failures, 0);
    }
};

QTEST_GUILESS_MAIN(TestFaultTrials)
#include "test_fault_trials.moc"
