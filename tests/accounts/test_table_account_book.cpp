// The account book on the table objects: the sign-in's limit on failed passwords kept in
// the personnel table's account state (or in this process for a table without it), the
// password change, 工号管理's actions with their refusals, a file that cannot be written,
// and two processes failing at once. With RENSHI_TEST_STORE=server the same cases run on
// the test cluster's tables, read directly.
#include "../data/TableFixture.h"
#include "AccountLimit.h"
#include "ColumnTypes.h"
#include "DataStore.h"
#include "Exceptions.h"
#include "OneTimePassword.h"
#include "Password.h"
#include "PasswordPolicy.h"
#include "Schema.h"
#include "SignInLimit.h"
#include "Table.h"
#include "TableAccountBook.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <atomic>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

using Status = SignInOutcome::Status;
Q_DECLARE_METATYPE(SignInOutcome::Status)

namespace {
const QString kRight = QStringLiteral("Right-Pass-7");
const QString kNew = QStringLiteral("Fresh-Pass-42");
const QString kUnchanged = QStringLiteral("same");

ColumnDef Text(const QString &name, int width) {
    return {name, QStringLiteral("VARCHAR(%1)").arg(width)};
}

QVector<ColumnDef> EarlierColumns() {
    return {Text(Col::JobNo, 10), Text(Col::Password, 128), Text(Col::Name, 20),
            Text(Col::LevelNo, 10), Text(Col::LevelName, 20)};
}

// The personnel table of an earlier version, as docs/tables.md makes it by hand.
TableDef EarlierPeople() {
    return {QStringLiteral("人员"), EarlierColumns(), {Col::JobNo}};
}

// The personnel table with the account state.
TableDef StatePeople() {
    TableDef def = EarlierPeople();
    def.columns << ColumnDef{Col::MustChange, QStringLiteral("BOOLEAN")}
                << ColumnDef{Col::Failures, QStringLiteral("INTEGER")} << Text(Col::WaitUntil, 24)
                << Text(Col::LastSignIn, 24) << Text(Col::LastWorkstation, 64);
    return def;
}

QString Quoted(const QString &value) {
    if (value.isNull())
        return QStringLiteral("NULL");
    return QLatin1Char('\'') + QString(value).replace(u'\'', QStringLiteral("''")) +
           QLatin1Char('\'');
}

// chattr +i: chmod does not stop root. Undone when it goes.
class Immutable {
public:
    explicit Immutable(QString path) : path_(std::move(path)) { set_ = Chattr("+i"); }
    ~Immutable() {
        if (set_)
            Chattr("-i");
    }
    bool IsSet() const { return set_; }

private:
    bool Chattr(const char *flag) const {
        QProcess process;
        process.start(QStringLiteral("chattr"), {QString::fromLatin1(flag), path_});
        return process.waitForFinished() && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }
    QString path_;
    bool set_ = false;
};

// A clock that every process forked after it shares: each reading is one hour after
// the one before, in whichever process it was taken. A wait one process stores is then
// over when any process next reads the clock, so that failures on two workstations are
// all checked and counted.
class SharedClock {
public:
    SharedClock() {
        void *memory =
            mmap(nullptr, sizeof(Ticks), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        ticks_ = memory == MAP_FAILED ? nullptr : new (memory) Ticks{0};
    }
    ~SharedClock() {
        if (ticks_ != nullptr)
            munmap(ticks_, sizeof(Ticks));
    }
    bool Ready() const { return ticks_ != nullptr; }
    QDateTime Now() const {
        static const QDateTime start(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());
        return start.addSecs(3600 * ticks_->fetch_add(1));
    }

private:
    using Ticks = std::atomic<long long>;
    static_assert(Ticks::is_always_lock_free);
    Ticks *ticks_ = nullptr;
};
} // namespace

class TestTableAccountBook : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> temp;
    QString dir; // with its trailing separator, as DataDirectory() gives it
    QDateTime now;
    QString rightHash, otherHash; // hashed once: each hash takes a noticeable time

    QString PeoplePath() const { return dir + QStringLiteral("人员.db"); }
    QString PermissionPath() const { return dir + QStringLiteral("权限.db"); }

    std::unique_ptr<TableAccountBook> Book() {
        return std::make_unique<TableAccountBook>(dir, [this] { return now; });
    }
    QString At(int seconds) const { return AccountLimit::TimeText(now.addSecs(seconds)); }

    void MakeTables(const TableDef &people) {
        fixture::CreateTable(dir, people);
        fixture::CreateTable(dir, PermissionTable());
        fixture::Exec(PermissionPath(),
                      "INSERT INTO 权限 (权限编号, 系统维护) VALUES ('L1', '1'), ('L2', '0'), "
                      "('L3', NULL)");
    }
    // A flag as both stores take it: quoted "1" or "0", or NULL.
    static QString Flag(const QString &value) {
        return value == QLatin1String("NULL") ? value : Quoted(value);
    }
    // An operator of the state's layout; the count and the wait are SQL literals.
    void AddOperator(const QString &jobNo, const QString &hash, const QString &level,
                     const QString &mustChange = "0", const QString &failures = "0",
                     const QString &waitUntil = "NULL") {
        fixture::Exec(PeoplePath(), QStringLiteral("INSERT INTO 人员 (编号, 口令, 姓名, 密级编号, "
                                                   "密级名称, 须改口令, 失败次数, 锁定至) VALUES "
                                                   "(%1, %2, '张三', %3, '经理', %4, %5, %6)")
                                        .arg(Quoted(jobNo), Quoted(hash), Quoted(level),
                                             Flag(mustChange), failures, waitUntil));
    }
    void AddEarlierOperator(const QString &jobNo, const QString &hash) {
        fixture::Exec(PeoplePath(),
                      QStringLiteral("INSERT INTO 人员 VALUES (%1, %2, '张三', 'L1', '经理')")
                          .arg(Quoted(jobNo), Quoted(hash)));
    }
    // The stored value of `column` of the first row with `jobNo`, "<null>" for none.
    QString Stored(const QString &column, const QString &jobNo = "A01") const {
        return fixture::Column(PeoplePath(),
                               QStringLiteral("SELECT \"%1\" FROM 人员 WHERE 编号 = %2 "
                                              "ORDER BY rowid")
                                   .arg(column, Quoted(jobNo)))
            .value(0, QStringLiteral("<gone>"));
    }
    // Every stored value of the personnel table, row by row.
    QStringList Snapshot(const TableDef &layout) const {
        QStringList values;
        for (const ColumnDef &column : layout.columns)
            values << fixture::Column(
                PeoplePath(),
                QStringLiteral("SELECT \"%1\" FROM 人员 ORDER BY rowid").arg(column.name));
        return values;
    }
    // The file itself, byte for byte, where there is one.
    QByteArray FileDigest() const {
        return fixture::OnServer() ? QByteArray() : fixture::Digest(PeoplePath());
    }
    static QString Workstation() {
        const QString host = CutToWidth(QSysInfo::machineHostName(), 64);
        return host.isEmpty() ? QStringLiteral("<null>") : host;
    }
    // The literal a test row gives for a stored wait: "" none, "+ms"/"-ms" from now, or
    // the text itself.
    QString WaitLiteral(const QString &wait) const {
        if (wait.isEmpty())
            return QStringLiteral("NULL");
        if (wait.startsWith(u'+') || wait.startsWith(u'-'))
            return Quoted(AccountLimit::TimeText(now.addMSecs(wait.toLongLong())));
        return Quoted(wait);
    }

    // The server waits half a minute for a lock by default: two seconds here.
    void ShortenTheServersWait() const {
        QFile file(dir + kServerFileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        text.replace("options=-c", "options=-cstatement_timeout=2000 -c");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

private slots:
    void initTestCase() {
        rightHash = HashPassword(kRight);
        otherHash = HashPassword(QStringLiteral("Other-Pass-3"));
    }
    void init() {
        temp = std::make_unique<QTemporaryDir>();
        QVERIFY(temp->isValid());
        dir = temp->path() + QLatin1Char('/');
        now = QDateTime(QDate(2026, 12, 17), QTime(15, 32, 36, 123), QTimeZone::utc());
    }
    void cleanup() { temp.reset(); }

    void limitFigures() {
        const int waits[][2] = {{0, 0},   {4, 0},    {5, 30},   {6, 60},    {7, 120},
                                {9, 480}, {10, 900}, {20, 900}, {1000, 900}};
        for (const auto &[failures, seconds] : waits)
            QCOMPARE(SignInLimit::WaitAfter(failures), seconds);
        QCOMPARE(SignInLimit::ThrottledMessage(30),
                 QStringLiteral("口令错误次数过多，请 30 秒后再试!"));
        QCOMPARE(SignInLimit::LockedMessage(),
                 QStringLiteral("此工号已被锁定，请与系统管理员联系!"));
    }

    // The files, and a server read directly, are kept by the table objects' book.
    void theBookOfADataDirectory() {
        MakeTables(StatePeople());
        AddOperator("A01", rightHash, "L1");
        const std::unique_ptr<AccountBook> book = AccountBookAt(dir);
        QVERIFY(dynamic_cast<TableAccountBook *>(book.get()) != nullptr);
        QVERIFY(book->HasAccountState());
        QCOMPARE(book->SignIn("a01", kRight).status, Status::SignedIn);
    }

    // The stored count and wait before an attempt, and what the attempt finds and leaves.
    void signInLimit_data() {
        QTest::addColumn<QString>("failures"); // SQL literal
        QTest::addColumn<QString>("wait");     // see WaitLiteral
        QTest::addColumn<bool>("right");
        QTest::addColumn<Status>("status");
        QTest::addColumn<int>("secondsLeft");
        QTest::addColumn<QString>("failuresAfter");
        QTest::addColumn<QString>("waitAfter"); // "<null>", "+seconds" from now or "same"
        const Status in = Status::SignedIn, wrong = Status::WrongPassword;
        const Status throttled = Status::Throttled, locked = Status::Locked;
        const QString none = QStringLiteral("<null>");

        QTest::newRow("right, no failures") << "0"
                                            << "" << true << in << 0 << "0" << none;
        QTest::newRow("first failure, no count yet") << "NULL"
                                                     << "" << false << wrong << 0 << "1" << none;
        QTest::newRow("fourth failure: no wait") << "3"
                                                 << "" << false << wrong << 0 << "4" << none;
        QTest::newRow("fifth failure: 30 s") << "4"
                                             << "" << false << wrong << 0 << "5"
                                             << "+30";
        QTest::newRow("sixth failure after the wait: 60 s") << "5"
                                                            << "-1000" << false << wrong << 0 << "6"
                                                            << "+60";
        QTest::newRow("tenth failure: the longest wait") << "9"
                                                         << "-1" << false << wrong << 0 << "10"
                                                         << "+900";
        QTest::newRow("twentieth failure: told wrong, locked next")
            << "19"
            << "-1" << false << wrong << 0 << "20"
            << "+900";
        QTest::newRow("right after the wait resets") << "7"
                                                     << "-1" << true << in << 0 << "0" << none;
        QTest::newRow("the wait ends at its time") << "5"
                                                   << "+0" << true << in << 0 << "0" << none;
        QTest::newRow("waiting: the right password is not checked")
            << "5"
            << "+30000" << true << throttled << 30 << "5" << kUnchanged;
        QTest::newRow("waiting: a wrong one is not counted")
            << "6"
            << "+60000" << false << throttled << 60 << "6" << kUnchanged;
        QTest::newRow("the last millisecond is a second")
            << "5"
            << "+1" << true << throttled << 1 << "5" << kUnchanged;
        QTest::newRow("29.001 s left show 30")
            << "5"
            << "+29001" << true << throttled << 30 << "5" << kUnchanged;
        QTest::newRow("locked though the wait is over")
            << "20"
            << "-60000" << true << locked << 0 << "20" << kUnchanged;
        QTest::newRow("locked without a wait") << "25"
                                               << "" << true << locked << 0 << "25" << kUnchanged;
        QTest::newRow("the longest wait's start")
            << "10"
            << "+900000" << true << throttled << 900 << "10" << kUnchanged;
        QTest::newRow("a wait beyond the longest is a clock that is off")
            << "10"
            << "+900001" << true << in << 0 << "0" << none;
        QTest::newRow("a wait that is no time is none") << "5"
                                                        << "bald" << false << wrong << 0 << "6"
                                                        << "+60";
    }
    void signInLimit() {
        QFETCH(QString, failures);
        QFETCH(QString, wait);
        QFETCH(bool, right);
        QFETCH(Status, status);
        QFETCH(int, secondsLeft);
        QFETCH(QString, failuresAfter);
        QFETCH(QString, waitAfter);
        MakeTables(StatePeople());
        AddOperator("A01", rightHash, "L1", "0", failures, WaitLiteral(wait));
        AddOperator("B02", otherHash, "L1");
        const QString waitBefore = Stored(Col::WaitUntil);

        const SignInOutcome outcome =
            Book()->SignIn(QStringLiteral("a01"), right ? kRight : QStringLiteral("Wrong"));
        QCOMPARE(outcome.status, status);
        QCOMPARE(outcome.secondsLeft, secondsLeft);
        QCOMPARE(Stored(Col::Failures), failuresAfter);
        if (waitAfter == kUnchanged)
            QCOMPARE(Stored(Col::WaitUntil), waitBefore);
        else if (waitAfter.startsWith(u'+'))
            QCOMPARE(Stored(Col::WaitUntil), At(waitAfter.toInt()));
        else
            QCOMPARE(Stored(Col::WaitUntil), waitAfter);
        QCOMPARE(Stored(Col::LastSignIn),
                 status == Status::SignedIn ? At(0) : QStringLiteral("<null>"));
        QCOMPARE(Stored(Col::LastWorkstation),
                 status == Status::SignedIn ? Workstation() : QStringLiteral("<null>"));
        // The other operator's state is not touched.
        QCOMPARE(Stored(Col::Failures, "B02"), QStringLiteral("0"));
        QCOMPARE(Stored(Col::LastSignIn, "B02"), QStringLiteral("<null>"));
    }

    // Failures, and the wait they start, one after another on one book.
    void aRunOfFailures() {
        MakeTables(StatePeople());
        AddOperator("A01", rightHash, "L1");
        auto book = Book();
        for (int attempt = 1; attempt <= SignInLimit::FreeFailures; ++attempt)
            QCOMPARE(book->SignIn("A01", "Wrong").status, Status::WrongPassword);
        const SignInOutcome waiting = book->SignIn("A01", kRight);
        QCOMPARE(waiting.status, Status::Throttled);
        QCOMPARE(waiting.secondsLeft, SignInLimit::FirstWaitSeconds);
        now = now.addSecs(SignInLimit::FirstWaitSeconds);
        QCOMPARE(book->SignIn("A01", kRight).status, Status::SignedIn);
        QCOMPARE(Stored(Col::Failures), QStringLiteral("0"));
        // Counting starts afresh: four more failures start no wait.
        for (int attempt = 1; attempt < SignInLimit::FreeFailures; ++attempt)
            QCOMPARE(book->SignIn("A01", "Wrong").status, Status::WrongPassword);
        QCOMPARE(book->SignIn("A01", kRight).status, Status::SignedIn);
    }

    // What a sign-in gives the login window, and what an unknown job number leaves.
    void signedIn_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("mustChange"); // SQL literal
        QTest::addColumn<Status>("status");
        QTest::addColumn<bool>("mustChangeOut");
        QTest::newRow("other letter case, forced change") << "a01"
                                                          << "1" << Status::SignedIn << true;
        QTest::newRow("no forced change") << "A01"
                                          << "0" << Status::SignedIn << false;
        QTest::newRow("the flag without a value") << "A01"
                                                  << "NULL" << Status::SignedIn << false;
        QTest::newRow("a prefix is no job number") << "A0"
                                                   << "1" << Status::NoSuchNumber << false;
        QTest::newRow("unknown") << "X99"
                                 << "1" << Status::NoSuchNumber << false;
    }
    void signedIn() {
        QFETCH(QString, typed);
        QFETCH(QString, mustChange);
        QFETCH(Status, status);
        QFETCH(bool, mustChangeOut);
        MakeTables(StatePeople());
        AddOperator("A01", rightHash, "L1", mustChange, "3");
        const QStringList before = Snapshot(StatePeople());
        const SignInOutcome outcome = Book()->SignIn(typed, kRight);
        QCOMPARE(outcome.status, status);
        QCOMPARE(outcome.mustChange, mustChangeOut);
        if (status != Status::SignedIn) {
            QCOMPARE(outcome.jobNumber, QString());
            QCOMPARE(Snapshot(StatePeople()), before);
            return;
        }
        QCOMPARE(outcome.jobNumber, QStringLiteral("A01"));
        QCOMPARE(outcome.name, QStringLiteral("张三"));
        QCOMPARE(outcome.levelNumber, QStringLiteral("L1"));
        QCOMPARE(outcome.levelName, QStringLiteral("经理"));
        // Signing in does not clear the forced change: only a stored new password does.
        QCOMPARE(Stored(Col::MustChange), mustChange == "NULL" ? "<null>" : mustChange);
    }

    // Two rows with one job number: the first is signed in and counted, as the login finds it.
    void theFirstRowCounts() {
        MakeTables(StatePeople());
        AddOperator("A01", rightHash, "L1");
        AddOperator("a01", otherHash, "L2");
        QCOMPARE(Book()->SignIn("a01", "Other-Pass-3").status, Status::WrongPassword);
        QCOMPARE(Stored(Col::Failures, "A01"), QStringLiteral("1"));
        QCOMPARE(Stored(Col::Failures, "a01"), QStringLiteral("0"));
    }

    // An earlier version's table: the same limit, counted in this process only, and the
    // file never written.
    void withoutTheAccountState() {
        MakeTables(EarlierPeople());
        AddEarlierOperator("A01", rightHash);
        AddEarlierOperator("B02", rightHash);
        const QByteArray digest = FileDigest();
        const QStringList before = Snapshot(EarlierPeople());
        auto book = Book();
        QVERIFY(!book->HasAccountState());
        QCOMPARE(book->SignIn("B02", kRight).status, Status::SignedIn);
        for (int attempt = 1; attempt <= SignInLimit::FreeFailures; ++attempt)
            QCOMPARE(book->SignIn("A01", "Wrong").status, Status::WrongPassword);
        // Another book of this process sees the count; the other operator is not held.
        const SignInOutcome waiting = Book()->SignIn("a01", kRight);
        QCOMPARE(waiting.status, Status::Throttled);
        QCOMPARE(waiting.secondsLeft, 30);
        QCOMPARE(book->SignIn("B02", kRight).status, Status::SignedIn);
        // The waits grow as on a table that keeps them, up to the lock.
        for (int failures = SignInLimit::FreeFailures + 1; failures <= SignInLimit::LockFailures;
             ++failures) {
            now = now.addSecs(SignInLimit::LongestWaitSeconds);
            QCOMPARE(book->SignIn("A01", "Wrong").status, Status::WrongPassword);
        }
        now = now.addSecs(SignInLimit::LongestWaitSeconds);
        QCOMPARE(book->SignIn("A01", kRight).status, Status::Locked);
        {
            // Another data directory's operator of the same number is not held.
            QTemporaryDir other;
            const QString otherDir = other.path() + QLatin1Char('/');
            fixture::CreateTable(otherDir, EarlierPeople());
            fixture::Exec(otherDir + "人员.db",
                          QStringLiteral("INSERT INTO 人员 VALUES ('A01', %1, '甲', 'L1', '经理')")
                              .arg(Quoted(rightHash)));
            QCOMPARE(TableAccountBook(otherDir).SignIn("A01", kRight).status, Status::SignedIn);
        }
        book->Unlock("a01");
        QCOMPARE(book->SignIn("A01", kRight).status, Status::SignedIn);
        QCOMPARE(Snapshot(EarlierPeople()), before);
        QCOMPARE(FileDigest(), digest);
    }

    // A file the program cannot write: the right password still signs in, failures are
    // counted in this process, and nothing is written or half-written.
    void aFileThatCannotBeWritten_data() {
        QTest::addColumn<bool>("directoryOnly"); // the file writable, its directory not
        QTest::newRow("the file") << false;
        QTest::newRow("its directory") << true;
    }
    void aFileThatCannotBeWritten() {
        QFETCH(bool, directoryOnly);
        if (fixture::OnServer())
            QSKIP("the file's permissions: the table files only");
        MakeTables(StatePeople());
        AddOperator("A01", rightHash, "L1", "1", "2");
        AddOperator("B02", rightHash, "L1");
        AddOperator("D04", rightHash, "L1", "0", "20");
        const QByteArray digest = FileDigest();
        Immutable immutable(directoryOnly ? temp->path() : PeoplePath());
        if (!immutable.IsSet())
            QSKIP("chattr +i is not available here");
        auto book = Book();
        QVERIFY(book->HasAccountState());
        const SignInOutcome in = book->SignIn("A01", kRight);
        QCOMPARE(in.status, Status::SignedIn);
        QVERIFY(in.mustChange);
        for (int attempt = 1; attempt <= SignInLimit::FreeFailures; ++attempt)
            QCOMPARE(book->SignIn("B02", "Wrong").status, Status::WrongPassword);
        QCOMPARE(book->SignIn("B02", kRight).status, Status::Throttled);
        // The stored count holds as well as the one of this process.
        QCOMPARE(book->SignIn("D04", kRight).status, Status::Locked);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, book->AddOperator({"C03", "王五", "L1", "经理"}));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, book->ResetPassword("A01"));
        auto changer = book->ChangerFor("A01");
        QVERIFY(changer->PasswordMatches(kRight));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, changer->StorePassword(kNew));
        QCOMPARE(FileDigest(), digest);
    }

    // Another workstation holds the file's write lock past the wait: the store's error,
    // nothing counted or added, and nothing left open to block the next attempt.
    void aBusyFile() {
        MakeTables(StatePeople());
        AddOperator("A01", rightHash, "L1");
        if (fixture::OnServer())
            ShortenTheServersWait();
        const QStringList before = Snapshot(StatePeople());
        auto book = Book();
        {
            TTable writer(QStringLiteral("Writer"));
            writer.SetDatabaseName(dir);
            writer.SetTableName(PersonnelTable().FileName());
            writer.Open();
            writer.StartTransaction();
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, book->SignIn("A01", "Wrong"));
            QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                                     book->AddOperator({"C03", "王五", "L1", "经理"}));
            writer.Rollback();
        }
        QCOMPARE(Snapshot(StatePeople()), before);
        QCOMPARE(book->SignIn("A01", "Wrong").status, Status::WrongPassword);
        QCOMPARE(Stored(Col::Failures), QStringLiteral("1"));
    }

    // Two workstations failing the same job number at once: every failure is counted.
    void failuresAtOnceAreAllCounted() {
        MakeTables(StatePeople());
        AddOperator("A01", rightHash, "L1");
        SharedClock clock;
        QVERIFY(clock.Ready());
        constexpr int kEach = 8; // two of them stay below the lock
        static_assert(2 * kEach < SignInLimit::LockFailures);
        int start[2];
        QVERIFY(pipe(start) == 0);
        pid_t children[2];
        for (pid_t &child : children) {
            child = fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                close(start[1]);
                char go = 0;
                if (read(start[0], &go, 1) != 0) // the parent closes its end: both start
                    _exit(3);
                try {
                    TableAccountBook book(dir, [&clock] { return clock.Now(); });
                    for (int i = 0; i < kEach; ++i) {
                        if (book.SignIn("A01", "Wrong").status != Status::WrongPassword)
                            _exit(1);
                    }
                } catch (...) {
                    _exit(2);
                }
                _exit(0);
            }
        }
        close(start[0]);
        close(start[1]);
        for (pid_t child : children) {
            int status = 0;
            QCOMPARE(waitpid(child, &status, 0), child);
            QVERIFY(WIFEXITED(status));
            QCOMPARE(WEXITSTATUS(status), 0);
        }
        QCOMPARE(Stored(Col::Failures), QString::number(2 * kEach));
    }

    // The change of a password: a wrong old one counts, the limit refuses the check, and a
    // stored change clears the forced change.
    void passwordChange() {
        MakeTables(StatePeople());
        AddOperator("A01", rightHash, "L1", "1");
        auto book = Book();
        auto changer = book->ChangerFor("a01");
        QVERIFY(!changer->PasswordMatches("Wrong"));
        QVERIFY(!changer->LimitRefusal());
        QCOMPARE(Stored(Col::Failures), QStringLiteral("1"));
        QVERIFY(changer->PasswordMatches(kRight));
        QCOMPARE(changer->StorePassword(kNew), PasswordChanger::Outcome::Changed);
        QCOMPARE(Stored(Col::MustChange), QStringLiteral("0"));
        QVERIFY(VerifyPassword(Stored(Col::Password), kNew));
        const SignInOutcome in = book->SignIn("A01", kNew);
        QCOMPARE(in.status, Status::SignedIn);
        QVERIFY(!in.mustChange);
    }

    void passwordChangeWhileTheLimitHolds_data() {
        QTest::addColumn<QString>("failures");
        QTest::addColumn<int>("waitSeconds");
        QTest::addColumn<Status>("status");
        QTest::addColumn<int>("secondsLeft");
        QTest::newRow("waiting") << "5" << 30 << Status::Throttled << 30;
        QTest::newRow("locked") << "20" << 0 << Status::Locked << 0;
    }
    void passwordChangeWhileTheLimitHolds() {
        QFETCH(QString, failures);
        QFETCH(int, waitSeconds);
        QFETCH(Status, status);
        QFETCH(int, secondsLeft);
        MakeTables(StatePeople());
        AddOperator("A01", rightHash, "L1", "1", failures,
                    waitSeconds > 0 ? Quoted(At(waitSeconds)) : QStringLiteral("NULL"));
        const QStringList before = Snapshot(StatePeople());
        auto changer = Book()->ChangerFor("A01");
        QVERIFY(!changer->PasswordMatches(kRight));
        const auto refusal = changer->LimitRefusal();
        QVERIFY(refusal);
        QCOMPARE(refusal->status, status);
        QCOMPARE(refusal->secondsLeft, secondsLeft);
        QVERIFY_THROWS_EXCEPTION(Exception, changer->StorePassword(kNew));
        QCOMPARE(Snapshot(StatePeople()), before);
    }

    // The forced change right after the sign-in needs no second check of the password;
    // another operator's changer, or a second one, adopts nothing.
    void forcedChangeAfterTheSignIn() {
        MakeTables(StatePeople());
        AddOperator("A01", rightHash, "L1", "1");
        AddOperator("B02", otherHash, "L1", "1");
        auto book = Book();
        QVERIFY(book->SignIn("A01", kRight).mustChange);
        QVERIFY_THROWS_EXCEPTION(Exception, book->ChangerFor("B02")->StorePassword(kNew));
        QVERIFY_THROWS_EXCEPTION(Exception, book->ChangerFor("A01")->StorePassword(kNew));
        QVERIFY(book->SignIn("a01", kRight).mustChange);
        auto changer = book->ChangerFor("A01");
        QCOMPARE(changer->StorePassword(kNew), PasswordChanger::Outcome::Changed);
        QCOMPARE(Stored(Col::MustChange), QStringLiteral("0"));
        QCOMPARE(Stored(Col::MustChange, "B02"), QStringLiteral("1"));
        QVERIFY(!book->SignIn("A01", kNew).mustChange);
    }

    void addOperator() {
        MakeTables(StatePeople());
        auto book = Book();
        QVERIFY(book->HasAccountState());
        const QString password = book->AddOperator({"Ab1", "王五", "L2", "职员"});
        QCOMPARE(password.size(), OneTimePasswordLength);
        static const QRegularExpression alphabet(QStringLiteral("^[A-HJ-NP-Za-km-np-z2-9]+$"));
        QVERIFY2(alphabet.match(password).hasMatch(), qPrintable(password));
        QCOMPARE(FirstRefusal(password, password, {"Ab1", "王五", std::nullopt}),
                 PasswordRefusal::None);
        QCOMPARE(Stored(Col::Name, "Ab1"), QStringLiteral("王五"));
        QCOMPARE(Stored(Col::LevelNo, "Ab1"), QStringLiteral("L2"));
        QCOMPARE(Stored(Col::LevelName, "Ab1"), QStringLiteral("职员"));
        QCOMPARE(Stored(Col::MustChange, "Ab1"), QStringLiteral("1"));
        QCOMPARE(Stored(Col::Failures, "Ab1"), QStringLiteral("0"));
        QCOMPARE(ClassifyStoredPassword(Stored(Col::Password, "Ab1")), StoredPassword::Hash);
        const SignInOutcome in = book->SignIn("AB1", password);
        QCOMPARE(in.status, Status::SignedIn);
        QVERIFY(in.mustChange);
        QVERIFY(book->AddOperator({"C03", "赵六", "L2", "职员"}) != password);
    }

    // Job numbers and values the table could not keep as given, refused before anything
    // is stored.
    void addOperatorRefused_data() {
        QTest::addColumn<QString>("jobNo");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("levelNo");
        QTest::addColumn<QString>("message"); // empty: added
        QTest::newRow("exists in other case") << "a01"
                                              << "王五"
                                              << "L1"
                                              << "工号已存在!";
        QTest::newRow("empty") << ""
                               << "王五"
                               << "L1"
                               << "工号不能为空!";
        QTest::newRow("blanks") << "  "
                                << "王五"
                                << "L1"
                                << "工号不能为空!";
        QTest::newRow("11 bytes") << "ABCDEFGHIJK"
                                  << "王五"
                                  << "L1"
                                  << "工号太长，最多 10 个字节!";
        QTest::newRow("10 bytes fit") << "ABCDEFGHIJ"
                                      << "王五"
                                      << "L1"
                                      << "";
        QTest::newRow("a name of 11 characters, 22 bytes") << "C03"
                                                           << "一二三四五六七八九十一"
                                                           << "L1"
                                                           << "姓名太长，最多 20 个字节!";
        QTest::newRow("a name of 10 characters fits") << "C03"
                                                      << "一二三四五六七八九十"
                                                      << "L1"
                                                      << "";
        QTest::newRow("a line break") << "C03"
                                      << "王\n五"
                                      << "L1"
                                      << "姓名含有不能保存的字符!";
        QTest::newRow("half a surrogate pair") << QString(QChar(0xD800)) + "1"
                                               << "王五"
                                               << "L1"
                                               << "工号含有不能保存的字符!";
        QTest::newRow("a name outside GBK") << "C03"
                                            << "王\U0001F600"
                                            << "L1"
                                            << "姓名含有 GBK 以外的字符!";
        QTest::newRow("a job number outside GBK") << "C\u00ff3"
                                                  << "王五"
                                                  << "L1"
                                                  << "工号含有 GBK 以外的字符!";
        QTest::newRow("an identity number too long") << "C03"
                                                     << "王五"
                                                     << "L123456789X"
                                                     << "密级编号太长，最多 10 个字节!";
    }
    void addOperatorRefused() {
        QFETCH(QString, jobNo);
        QFETCH(QString, name);
        QFETCH(QString, levelNo);
        QFETCH(QString, message);
        MakeTables(StatePeople());
        AddOperator("A01", rightHash, "L1");
        const QStringList before = Snapshot(StatePeople());
        auto book = Book();
        try {
            book->AddOperator({jobNo, name, levelNo, "职员"});
            QVERIFY2(message.isEmpty(), "added");
            QCOMPARE(Stored(Col::Name, jobNo), name);
        } catch (const AccountRefusal &refusal) {
            QCOMPARE(refusal.Message(), message);
            QCOMPARE(Snapshot(StatePeople()), before);
        }
    }

    // The other actions of 工号管理, on A01 (may enter 系统维护), B02 (may not) and, where
    // asked, a second operator C03 who may.
    void actions_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("jobNo");
        QTest::addColumn<QString>("level"); // update: the new identity
        QTest::addColumn<bool>("secondMaintainer");
        QTest::addColumn<QString>("message"); // empty: done
        const QString last = QStringLiteral("至少要保留一个能进入系统维护的工号!");
        QTest::newRow("update: the last maintainer's identity taken") << "update"
                                                                      << "A01"
                                                                      << "L2" << false << last;
        QTest::newRow("update: to an identity without a permission row") << "update"
                                                                         << "A01"
                                                                         << "L9" << false << last;
        QTest::newRow("update: a flag without a value may enter") << "update"
                                                                  << "a01"
                                                                  << "L3" << false << "";
        QTest::newRow("update: the identity in other case") << "update"
                                                            << "A01"
                                                            << "l1" << false << "";
        QTest::newRow("update: the other maintainer stays") << "update"
                                                            << "A01"
                                                            << "L2" << true << "";
        QTest::newRow("update: one who may not enter") << "update"
                                                       << "B02"
                                                       << "L2" << false << "";
        QTest::newRow("update: no such operator") << "update"
                                                  << "Z99"
                                                  << "L1" << false << "工号不存在!";
        QTest::newRow("delete: the last maintainer") << "delete"
                                                     << "A01"
                                                     << "" << false << last;
        QTest::newRow("delete: another maintainer stays") << "delete"
                                                          << "A01"
                                                          << "" << true << "";
        QTest::newRow("delete: one who may not enter") << "delete"
                                                       << "B02"
                                                       << "" << false << "";
        QTest::newRow("delete: oneself in other case") << "delete"
                                                       << "x09"
                                                       << "" << true << "不能删除自己的工号!";
        QTest::newRow("delete: no such operator") << "delete"
                                                  << "Z99"
                                                  << "" << false << "工号不存在!";
        QTest::newRow("reset: no such operator") << "reset"
                                                 << "Z99"
                                                 << "" << false << "工号不存在!";
        QTest::newRow("unlock: no such operator") << "unlock"
                                                  << "Z99"
                                                  << "" << false << "工号不存在!";
    }
    void actions() {
        QFETCH(QString, action);
        QFETCH(QString, jobNo);
        QFETCH(QString, level);
        QFETCH(bool, secondMaintainer);
        QFETCH(QString, message);
        MakeTables(StatePeople());
        AddOperator("A01", rightHash, "L1");
        AddOperator("B02", rightHash, "L2");
        AddOperator("X09", rightHash, "L2");
        if (secondMaintainer)
            AddOperator("C03", rightHash, "L1");
        const QStringList before = Snapshot(StatePeople());
        auto book = Book();
        try {
            if (action == "update")
                book->UpdateOperator({jobNo, "新名", level, "新身份"});
            else if (action == "delete")
                book->DeleteOperator(jobNo, "X09");
            else if (action == "reset")
                book->ResetPassword(jobNo);
            else
                book->Unlock(jobNo);
            QVERIFY2(message.isEmpty(), "done");
        } catch (const AccountRefusal &refusal) {
            QCOMPARE(refusal.Message(), message);
            QCOMPARE(Snapshot(StatePeople()), before);
            return;
        }
        if (action == "update") {
            QCOMPARE(Stored(Col::Name, jobNo.toUpper()), QStringLiteral("新名"));
            QCOMPARE(Stored(Col::LevelNo, jobNo.toUpper()), level);
            QCOMPARE(Stored(Col::LevelName, jobNo.toUpper()), QStringLiteral("新身份"));
        } else {
            QCOMPARE(Stored(Col::JobNo, jobNo), QStringLiteral("<gone>"));
            QCOMPARE(fixture::Column(PeoplePath(), "SELECT 编号 FROM 人员").size(),
                     before.size() / StatePeople().columns.size() - 1);
        }
    }

    // A reset gives a locked account a new one-time password to sign in with.
    void resetPassword() {
        MakeTables(StatePeople());
        AddOperator("A01", rightHash, "L1", "0", "20", Quoted(At(900)));
        auto book = Book();
        const QString password = book->ResetPassword("a01");
        QCOMPARE(FirstRefusal(password, password, {"A01", "张三", std::nullopt}),
                 PasswordRefusal::None);
        QCOMPARE(Stored(Col::MustChange), QStringLiteral("1"));
        QCOMPARE(Stored(Col::Failures), QStringLiteral("0"));
        QCOMPARE(Stored(Col::WaitUntil), QStringLiteral("<null>"));
        QCOMPARE(book->SignIn("A01", kRight).status, Status::WrongPassword);
        const SignInOutcome in = book->SignIn("A01", password);
        QCOMPARE(in.status, Status::SignedIn);
        QVERIFY(in.mustChange);
    }

    void unlock() {
        MakeTables(StatePeople());
        AddOperator("A01", rightHash, "L1", "1", "20", Quoted(At(900)));
        const QString hash = Stored(Col::Password);
        auto book = Book();
        QCOMPARE(book->SignIn("A01", kRight).status, Status::Locked);
        book->Unlock("a01");
        QCOMPARE(Stored(Col::Failures), QStringLiteral("0"));
        QCOMPARE(Stored(Col::WaitUntil), QStringLiteral("<null>"));
        // The password and the forced change stay.
        QCOMPARE(Stored(Col::Password), hash);
        QCOMPARE(Stored(Col::MustChange), QStringLiteral("1"));
        QCOMPARE(book->SignIn("A01", kRight).status, Status::SignedIn);
    }

    // The actions on an earlier version's table: what it has columns for.
    void actionsWithoutTheAccountState() {
        MakeTables(EarlierPeople());
        AddEarlierOperator("A01", rightHash);
        auto book = Book();
        const QString password = book->AddOperator({"B02", "李四", "L1", "经理"});
        QCOMPARE(book->SignIn("B02", password).status, Status::SignedIn);
        const QString reset = book->ResetPassword("A01");
        QCOMPARE(book->SignIn("A01", reset).status, Status::SignedIn);
        book->DeleteOperator("B02", "A01");
        QCOMPARE(fixture::Column(PeoplePath(), "SELECT 编号 FROM 人员"), QStringList{"A01"});
    }
};

QTEST_GUILESS_MAIN(TestTableAccountBook)
#include "test_table_account_book.moc"
