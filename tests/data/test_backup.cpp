// Backups and restores on the table files: one moment's tables while another connection
// writes, the round trip with the journal kept, backups that were damaged or edited, bad
// destinations (read-only, inside the data directory, a full disk), and a cancel at any
// point; each refusal leaving everything as it was.

#include "BackupFixture.h"
#include "Exceptions.h"
#include "ImmutableFile.h"
#include "JournalFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace backupfixture;

namespace {

mode_t ModeOf(const QString &path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// The only backup folder in `destination`.
QString OnlyBackup(const QString &destination) {
    const QStringList names = Entries(destination);
    return names.size() == 1 ? QDir(destination).filePath(names.first()) : QString();
}

// Writes one row into each of the four tables in every transaction, the four files
// committed as one, until stopped: any moment's tables hold as many rows in each. Its
// connection commits them in another order than a table object (the journal not last).
class Writer {
public:
    explicit Writer(const QString &directory) {
        const QDir dir(directory);
        sqlite3_open_v2(QFile::encodeName(dir.filePath("身份.db")).constData(), &db_,
                        SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(db_, 3000);
        for (const auto &[file, schema] :
             {std::pair{"权限.db", "p"}, {"人员.db", "r"}, {"日志.db", "j"}}) {
            const QString sql = QStringLiteral("ATTACH DATABASE '%1' AS %2")
                                    .arg(dir.filePath(QString::fromUtf8(file)), schema);
            sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        }
        thread_ = std::thread([this] { Run(); });
    }
    ~Writer() { Stop(); }
    void Stop() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        sqlite3_close(db_);
        db_ = nullptr;
    }
    int Commits() const { return commits_.load(); }
    int Failures() const { return failures_.load(); }

private:
    void Run() {
        for (int i = 0; !stop_; ++i) {
            const QByteArray sql =
                QStringLiteral("BEGIN IMMEDIATE; INSERT INTO main.身份 (编号, 名称) VALUES "
                               "('W%1', '写'); INSERT INTO p.权限 (权限编号) VALUES "
                               "('W%1'); INSERT INTO r.人员 (编号) VALUES ('W%1'); "
                               "INSERT INTO j.日志 (时间, 事件) VALUES ('t', 'w'); COMMIT")
                    .arg(i)
                    .toUtf8();
            if (sqlite3_exec(db_, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK) {
                ++commits_;
            } else {
                ++failures_;
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            }
            // Hundreds of writes a second, more than any desk, yet not keeping every other
            // writer (the backup's own record) from the files.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    sqlite3 *db_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> commits_{0};
    std::atomic<int> failures_{0};
};

qint64 RowsIn(const BackupManifest &manifest, const QString &table) {
    const BackupTable *entry = manifest.Find(table);
    return entry ? entry->rows : -1;
}

} // namespace

class TestBackup : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> data_, destination_;

    QString Data() const { return data_->path(); }
    QString Destination() const { return destination_->path(); }
    QString BackUp() { return BackUpTables(Data(), Destination()).folder; }

private slots:
    void init() {
        data_ = std::make_unique<QTemporaryDir>();
        destination_ = std::make_unique<QTemporaryDir>();
        MakeTables(Data(), true);
    }

    void oneMomentWhileAnotherConnectionWrites() {
        // Enough rows that a copy takes a while, so that writes fall between its steps.
        QString sql = "BEGIN;";
        for (int i = 0; i < 20000; ++i)
            sql += QStringLiteral("INSERT INTO 人员 (编号, 口令, 姓名) VALUES ('P%1', '%2', "
                                  "'职员');")
                       .arg(i)
                       .arg(QString(100, 'h'));
        Exec(PathIn(Data(), PersonnelTable()), sql + "COMMIT;");
        const qint64 prefilled = 20000, journalBefore = 1;
        qint64 recorded = 0;
        Writer writer(Data());
        QTest::qWait(20);
        for (int round = 0; round < 5; ++round) {
            const int commitsBefore = writer.Commits();
            QTemporaryDir into;
            const BackupDone done = BackUpTables(Data(), into.path());
            const BackupManifest checked = CheckBackup(done.folder);
            const qint64 people = RowsIn(checked, "人员") - prefilled - 2;
            QCOMPARE(RowsIn(checked, "身份") - 2, people);
            QCOMPARE(RowsIn(checked, "权限") - 2, people);
            // The backups before this one are in the journal, those whose record could
            // wait for the writer.
            QCOMPARE(RowsIn(checked, "日志") - journalBefore - recorded, people);
            recorded += done.journalWarning.isEmpty() ? 1 : 0;
            QCOMPARE(RowsIn(done.manifest, "人员"), RowsIn(checked, "人员"));
            QVERIFY2(writer.Commits() > commitsBefore || round > 0, "the writer never wrote");
        }
        writer.Stop();
        QVERIFY(writer.Commits() > 0);
        // No write waited out its busy timeout on a backup.
        QCOMPARE(writer.Failures(), 0);
    }

    void roundTripKeepsTheJournal_data() {
        QTest::addColumn<bool>("backupHasJournal");
        QTest::addColumn<bool>("directoryHasJournal");
        QTest::newRow("journal on both") << true << true;
        QTest::newRow("the backup's only: put in place") << true << false;
        QTest::newRow("the directory's only: kept") << false << true;
        QTest::newRow("neither") << false << false;
    }
    void roundTripKeepsTheJournal() {
        QFETCH(bool, backupHasJournal);
        QFETCH(bool, directoryHasJournal);
        if (!backupHasJournal)
            QFile::remove(PathIn(Data(), JournalTable()));
        const QStringList atBackup = AllRows(Data());
        const BackupDone done = BackUpTables(Data(), Destination());
        QCOMPARE(done.manifest.Find("日志") != nullptr, backupHasJournal);
        QCOMPARE(ModeOf(done.folder), mode_t(0700));
        for (const QString &name : Entries(done.folder))
            QCOMPARE(ModeOf(QDir(done.folder).filePath(name)), mode_t(0600));

        // Changed since: a row more, a row gone, and the journal grown.
        Exec(PathIn(Data(), IdentityTable()),
             "INSERT INTO 身份 (编号, 名称) VALUES ('L3', '三级');");
        Exec(PathIn(Data(), PersonnelTable()), "DELETE FROM 人员 WHERE 编号 = 'A01';");
        if (directoryHasJournal && !QFileInfo::exists(PathIn(Data(), JournalTable())))
            CreateTableFile(Data(), JournalTable());
        if (!directoryHasJournal)
            QFile::remove(PathIn(Data(), JournalTable()));
        if (directoryHasJournal)
            RecordAt(Data(), {"A01", JournalEvent::SignedOut, "A01", {}});
        const QStringList changed = AllRows(Data());
        const QStringList eventsBefore = directoryHasJournal ? Events(Data()) : QStringList();

        const RestoreDone restored = RestoreTables(done.folder, Data());
        QCOMPARE(AllRows(Data()), atBackup);
        QVERIFY(!restored.setAside.isEmpty());
        QCOMPARE(AllRows(restored.setAside), changed);
        QCOMPARE(restored.journalKept, directoryHasJournal);
        QCOMPARE(restored.journalPutInPlace, backupHasJournal && !directoryHasJournal);
        // The journal is never rolled back: the directory's own goes on, with the restore.
        if (directoryHasJournal)
            QCOMPARE(Events(Data()), eventsBefore + QStringList{JournalEvent::Restored});
        else if (backupHasJournal)
            QCOMPARE(Events(Data()), (QStringList{JournalEvent::SignedIn, JournalEvent::Restored}));
        else
            QVERIFY(!QFileInfo::exists(PathIn(Data(), JournalTable())));
        QVERIFY(!QFileInfo::exists(QDir(restored.setAside).filePath("日志.db")));
        for (const TableDef &def : AllTables())
            QCOMPARE(ModeOf(PathIn(Data(), def)), mode_t(0600));
    }

    void recordsNameTheFolder() {
        const BackupDone done = BackUpTables(Data(), Destination());
        QVERIFY(done.journalWarning.isEmpty());
        JournalFilter filter;
        filter.event = JournalEvent::BackedUp;
        const auto backups = OpenJournal(Data(), filter)->Rows(0, 5);
        QCOMPARE(backups.size(), 1);
        QCOMPARE(backups[0].target, done.folder.left(backups[0].target.size()));
        QVERIFY(backups[0].details.startsWith("文件夹：" + done.folder));
        QVERIFY(backups[0].details.endsWith("人员：2；身份：2；权限：2；日志：1"));
        RestoreTables(done.folder, Data());
        filter.event = JournalEvent::Restored;
        const auto restores = OpenJournal(Data(), filter)->Rows(0, 5);
        QCOMPARE(restores.size(), 1);
        QVERIFY(restores[0].details.contains("来源：表文件 " + QDir(Data()).absolutePath()));
        QVERIFY(restores[0].details.contains("原表移到：" + Data() + "/恢复前-"));
    }

    // A record a desk left waiting in a table file (killed before it moved) stays with the
    // journal a restore keeps, not with the table set aside.
    void aRecordWaitingInATableStaysWithTheJournalKept() {
        const QString folder = BackUp();
        fixture::LeaveWaitingRecord(PathIn(Data(), IdentityTable()), QStringLiteral("waiting"));
        QVERIFY(RestoreTables(folder, Data()).journalKept);
        QCOMPARE(
            Column(PathIn(Data(), JournalTable()), "SELECT 对象 FROM 日志 WHERE 事件 = '修改身份'"),
            QStringList{"waiting"});
    }

    // A backup killed outright leaves its hidden work folder; the next backup there removes
    // it, but never one still locked by a backup at work, nor one made a moment ago (whose
    // maker may not have locked it yet), nor a folder of another name.
    void aKilledBackupsWorkFolderGoesWithTheNext() {
        const QDir destination(Destination());
        const auto make = [&](const QString &name, bool old) {
            QVERIFY(destination.mkdir(name));
            QFile file(destination.filePath(name + "/人员.db"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("half");
            const timespec times[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
            if (old)
                QCOMPARE(::utimensat(AT_FDCWD, qPrintable(destination.filePath(name)), times, 0),
                         0);
        };
        make(".人事备份-Killed", true);
        make(".人事备份-AtWork", true);
        make(".人事备份-Young1", false);
        make(".别的-Killed", true);
        const int atWork = ::open(qPrintable(destination.filePath(".人事备份-AtWork")), O_RDONLY);
        QVERIFY(atWork >= 0 && ::flock(atWork, LOCK_EX) == 0);
        const QString folder = QFileInfo(BackUp()).fileName();
        ::close(atWork);
        QCOMPARE(Entries(Destination()),
                 (QStringList{".人事备份-AtWork", ".人事备份-Young1", ".别的-Killed", folder}));
    }

    void restoreIntoAnEmptyDirectory() {
        const QString folder = BackUp();
        QTemporaryDir empty;
        const RestoreDone restored = RestoreTables(folder, empty.path());
        QVERIFY(restored.setAside.isEmpty());
        QVERIFY(restored.journalPutInPlace);
        QCOMPARE(AllRows(empty.path()), AllRows(Data()));
        QCOMPARE(Entries(empty.path()), (QStringList{"人员.db", "日志.db", "权限.db", "身份.db"}));
    }

    void journalThatCannotBeWritten() {
        ImmutableFile locked(PathIn(Data(), JournalTable()));
        if (!locked.IsSet())
            QSKIP("chattr +i is not available here");
        // The backup is whole; that it went unrecorded is said.
        const BackupDone done = BackUpTables(Data(), Destination());
        QVERIFY(done.journalWarning.startsWith("无法写入日志"));
        QVERIFY(QFileInfo::exists(QDir(done.folder).filePath(kBackupManifestName)));
        // A restore is a change of every right: not without its record.
        Exec(PathIn(Data(), IdentityTable()),
             "INSERT INTO 身份 (编号, 名称) VALUES ('L3', '三级');");
        const auto before = Fingerprint(Data());
        try {
            RestoreTables(done.folder, Data());
            QFAIL("restored without its record");
        } catch (const EDatabaseError &e) {
            QVERIFY2(e.Message().contains("无法写入日志"), qPrintable(e.Message()));
            QVERIFY(e.Message().endsWith("什么也没有改"));
        }
        QCOMPARE(Fingerprint(Data()), before);
    }

    void aFailureHalfwayPutsEverythingBack() {
        const QString folder = BackUp();
        Exec(PathIn(Data(), IdentityTable()),
             "INSERT INTO 身份 (编号, 名称) VALUES ('L3', '三级');");
        // The third table cannot be moved: the first two have been by then.
        ImmutableFile locked(PathIn(Data(), PermissionTable()));
        if (!locked.IsSet())
            QSKIP("chattr +i is not available here");
        const auto before = Fingerprint(Data());
        try {
            RestoreTables(folder, Data());
            QFAIL("restored");
        } catch (const EDatabaseError &e) {
            QVERIFY2(e.Message().contains("无法把 '" + PathIn(Data(), PermissionTable())),
                     qPrintable(e.Message()));
            QCOMPARE(e.SystemError(), EPERM);
        }
        QCOMPARE(Fingerprint(Data()), before);
    }

    void damagedOrEditedBackupsAreRefused_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("a flipped byte") << "flip"
                                        << "与 manifest.json 记下的 SHA-256 不符";
        QTest::newRow("rows the manifest lies about") << "rows"
                                                      << "记下的却是 7 行";
        QTest::newRow("a hash the manifest lies about") << "hash"
                                                        << "SHA-256 不符";
        QTest::newRow("a missing file") << "missing"
                                        << "中缺少文件 身份.db";
        QTest::newRow("a file replaced by a link") << "link"
                                                   << "中缺少文件 权限.db（或它不是普通文件）";
        QTest::newRow("a newer format") << "newer"
                                        << "的格式版本是 2（renshi 9.0 写的）";
        QTest::newRow("no manifest") << "no manifest"
                                     << "不是本系统的备份";
        QTest::newRow("not a manifest") << "garbage"
                                        << "已损坏，或不是本系统的备份清单";
        QTest::newRow("a table named twice") << "twice"
                                             << "出现了不止一次";
        QTest::newRow("a file outside the folder") << "path"
                                                   << "已损坏，或不是本系统的备份清单";
    }
    void damagedOrEditedBackupsAreRefused() {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        const QString folder = BackUp();
        const QDir backup(folder);
        const QString manifestPath = backup.filePath(kBackupManifestName);
        QByteArray manifest = ReadFile(manifestPath);
        if (damage == "flip") {
            QByteArray bytes = ReadFile(backup.filePath("人员.db"));
            bytes[bytes.size() - 100] = char(bytes[bytes.size() - 100] ^ 0x40);
            WriteFile(backup.filePath("人员.db"), bytes);
        } else if (damage == "rows" || damage == "hash") {
            // Still a well-formed manifest, naming what the file is not.
            QJsonObject root = QJsonDocument::fromJson(manifest).object();
            QJsonArray tables = root["tables"].toArray();
            QJsonObject identities = tables[1].toObject();
            if (damage == "rows")
                identities["rows"] = 7;
            else
                identities["sha256"] =
                    QString(QCryptographicHash::hash("x", QCryptographicHash::Sha256).toHex());
            tables[1] = identities;
            root["tables"] = tables;
            manifest = QJsonDocument(root).toJson();
        } else if (damage == "missing") {
            QFile::remove(backup.filePath("身份.db"));
        } else if (damage == "link") {
            QFile::rename(backup.filePath("权限.db"), backup.filePath("别处.db"));
            QFile::link(backup.filePath("别处.db"), backup.filePath("权限.db"));
        } else if (damage == "newer") {
            manifest.replace("\"format\": 1", "\"format\": 2");
            manifest.replace("renshi 1.0.0", "renshi 9.0");
        } else if (damage == "no manifest") {
            QFile::remove(manifestPath);
        } else if (damage == "garbage") {
            manifest = "{\"format\": 1, \"tables\": 3";
        } else if (damage == "twice") {
            manifest.replace("\"table\": \"身份\"", "\"table\": \"人员\"");
            manifest.replace("\"file\": \"身份.db\"", "\"file\": \"人员.db\"");
        } else if (damage == "path") {
            manifest.replace("\"file\": \"身份.db\"", "\"file\": \"../身份.db\"");
        }
        if (damage != "no manifest")
            WriteFile(manifestPath, manifest);

        Exec(PathIn(Data(), IdentityTable()),
             "INSERT INTO 身份 (编号, 名称) VALUES ('L3', '三级');");
        const auto before = Fingerprint(Data());
        try {
            RestoreTables(folder, Data());
            QFAIL("restored");
        } catch (const EBackupCancelled &) {
            QFAIL("cancelled");
        } catch (const EDatabaseError &e) {
            QVERIFY2(e.Message().contains(message), qPrintable(e.Message()));
            QVERIFY2(e.Message().endsWith("；什么也没有改"), qPrintable(e.Message()));
        }
        QCOMPARE(Fingerprint(Data()), before);
    }

    void badDestinationsAreRefused_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << "missing"
                                 << "不存在";
        QTest::newRow("a file") << "file"
                                << "不是目录";
        QTest::newRow("the data directory") << "data"
                                            << "备份不能放在数据目录";
        QTest::newRow("inside the data directory") << "inside"
                                                   << "备份不能放在数据目录";
        QTest::newRow("inside it through a link") << "link"
                                                  << "备份不能放在数据目录";
        QTest::newRow("read-only") << "read-only"
                                   << "无法在目录";
    }
    void badDestinationsAreRefused() {
        QFETCH(QString, where);
        QFETCH(QString, message);
        QString destination = QDir(Destination()).filePath("x");
        std::unique_ptr<ImmutableFile> locked;
        if (where == "file") {
            WriteFile(destination, "x");
        } else if (where == "data") {
            destination = Data();
        } else if (where == "inside") {
            destination = QDir(Data()).filePath("备份");
            QDir().mkpath(destination);
        } else if (where == "link") {
            QDir().mkpath(QDir(Data()).filePath("备份"));
            QFile::link(QDir(Data()).filePath("备份"), destination);
        } else if (where == "read-only") {
            destination = Destination();
            locked = std::make_unique<ImmutableFile>(destination);
            if (!locked->IsSet())
                QSKIP("chattr +i is not available here");
        }
        const auto dataBefore = Fingerprint(Data());
        const auto destinationBefore = Fingerprint(Destination());
        try {
            BackUpTables(Data(), destination);
            QFAIL("backed up");
        } catch (const EDatabaseError &e) {
            QVERIFY2(e.Message().contains(message), qPrintable(e.Message()));
            if (where == "read-only")
                QCOMPARE(e.SystemError(), EPERM);
        }
        QCOMPARE(Fingerprint(Data()), dataBefore);
        QCOMPARE(Fingerprint(Destination()), destinationBefore);
    }

    void aFullDiskLeavesNothing() {
        // More than the 64 KiB file system below can hold.
        QString sql = "BEGIN;";
        for (int i = 0; i < 3000; ++i)
            sql += QStringLiteral("INSERT INTO 人员 (编号, 姓名) VALUES ('F%1', '满');").arg(i);
        Exec(PathIn(Data(), PersonnelTable()), sql + "COMMIT;");
        const pid_t child = fork();
        if (child == 0) {
            // A small file system of its own, seen only by this process.
            if (unshare(CLONE_NEWNS) != 0 ||
                mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("tmpfs", QFile::encodeName(Destination()).constData(), "tmpfs", 0,
                      "size=64k") != 0)
                _exit(77);
            try {
                BackUpTables(Data(), Destination());
                _exit(1);
            } catch (const EDatabaseError &e) {
                if (!e.Message().contains("磁盘已满"))
                    _exit(2);
            }
            _exit(Entries(Destination()).isEmpty() ? 0 : 3);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
            QSKIP("no private mount namespace here");
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    void aCancelLeavesNothing_data() {
        QTest::addColumn<double>("at"); // the share of the progress calls before the cancel
        QTest::newRow("at once") << 0.0;
        QTest::newRow("copying") << 0.3;
        QTest::newRow("checking") << 0.8;
        QTest::newRow("near the end") << 0.9;
    }
    void aCancelLeavesNothing() {
        QFETCH(double, at);
        int calls = 0;
        BackUpTables(Data(), Destination(), [&](qint64, qint64) { return ++calls > 0; });
        QVERIFY2(calls > 5, qPrintable(QString::number(calls)));
        QDir(OnlyBackup(Destination())).removeRecursively();
        const int stopAt = std::max(1, int(calls * at));
        int call = 0;
        QVERIFY_THROWS_EXCEPTION(
            EBackupCancelled,
            BackUpTables(Data(), Destination(), [&](qint64, qint64) { return ++call < stopAt; }));
        QCOMPARE(Entries(Destination()), QStringList());

        // And a restore stopped halfway changes nothing.
        const QString folder = BackUp();
        Exec(PathIn(Data(), IdentityTable()),
             "INSERT INTO 身份 (编号, 名称) VALUES ('L3', '三级');");
        const auto before = Fingerprint(Data());
        int restoreCalls = 0;
        RestoreTables(folder, QTemporaryDir().path(),
                      [&](qint64, qint64) { return ++restoreCalls > 0; });
        call = 0;
        const int restoreStop = std::max(1, int(restoreCalls * at));
        QVERIFY_THROWS_EXCEPTION(
            EBackupCancelled,
            RestoreTables(folder, Data(), [&](qint64, qint64) { return ++call < restoreStop; }));
        QCOMPARE(Fingerprint(Data()), before);
    }

    void progressRisesToItsTotal() {
        qint64 last = -1, total = 0;
        bool rising = true;
        BackUpTables(Data(), Destination(), [&](qint64 done, qint64 all) {
            rising = rising && done >= last && (total == 0 || all == total);
            last = done;
            total = all;
            return true;
        });
        QVERIFY(rising);
        QCOMPARE(last, total);
    }

    void aSecondBackupInTheSameSecondGetsASuffix() {
        // The names of this second and the next few are taken already.
        const QDateTime now = QDateTime::currentDateTime();
        QStringList taken;
        for (int s = 0; s < 4; ++s) {
            taken << "人事备份-" + now.addSecs(s).toString("yyyyMMdd-HHmmss");
            QDir(Destination()).mkdir(taken.last());
        }
        const BackupDone done = BackUpTables(Data(), Destination());
        const QString name = QFileInfo(done.folder).fileName();
        QVERIFY2(taken.contains(name.chopped(2)) && name.endsWith("-2"), qPrintable(name));
        for (const QString &folder : taken)
            QCOMPARE(Entries(QDir(Destination()).filePath(folder)), QStringList());
    }

    void aMissingTableIsRefused() {
        QFile::remove(PathIn(Data(), IdentityTable()));
        try {
            BackUpTables(Data(), Destination());
            QFAIL("backed up");
        } catch (const EDatabaseError &e) {
            QVERIFY2(e.Message().contains("身份.db' 不存在"), qPrintable(e.Message()));
        }
        QCOMPARE(Entries(Destination()), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "test_backup.moc"
