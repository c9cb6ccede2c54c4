// Backups and restores on a server read directly (RENSHI_TEST_STORE=server): one moment's
// rows while another connection writes, the round trip with the journal kept, and across
// the stores (a backup of the files restored onto the server, and the server's back onto
// files); a backup that was edited refused with the rows as they were. Through the
// server's functions (RENSHI_TEST_STORE=api) a desk backs nothing up and restores nothing.
// Skipped without the test cluster.

#include "BackupFixture.h"
#include "Exceptions.h"

#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>

using namespace backupfixture;

namespace {

// Writes a row into each of the four tables in every transaction until stopped.
class ServerWriter {
public:
    explicit ServerWriter(const QString &directory) : conn_(fixture::server::ConnectTo(directory)) {
        thread_ = std::thread([this] { Run(); });
    }
    ~ServerWriter() { Stop(); }
    void Stop() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (conn_)
            PQfinish(conn_);
        conn_ = nullptr;
    }
    int Commits() const { return commits_.load(); }

private:
    void Run() {
        for (int i = 0; !stop_; ++i) {
            const QByteArray sql =
                QStringLiteral("BEGIN; INSERT INTO \"身份\" (\"编号\", \"名称\") VALUES ('W%1', "
                               "'写'); INSERT INTO \"权限\" (\"权限编号\") VALUES ('W%1'); "
                               "INSERT INTO \"人员\" (\"编号\") VALUES ('W%1'); INSERT INTO "
                               "\"日志\" (\"时间\", \"事件\") VALUES ('t', 'w'); COMMIT")
                    .arg(i)
                    .toUtf8();
            PGresult *result = PQexec(conn_, sql.constData());
            if (PQresultStatus(result) == PGRES_COMMAND_OK)
                ++commits_;
            PQclear(result);
        }
    }

    PGconn *conn_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> commits_{0};
};

qint64 RowsIn(const BackupManifest &manifest, const QString &table) {
    const BackupTable *entry = manifest.Find(table);
    return entry ? entry->rows : -1;
}

} // namespace

class TestBackupServer : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> server_, files_, destination_;

    QString Server() const { return server_->path(); }
    QString Files() const { return files_->path(); }
    QString Destination() const { return destination_->path(); }

private slots:
    void initTestCase() {
        if (!fixture::OnServer())
            QSKIP("RENSHI_TEST_STORE names no server");
        PQfinish(fixture::server::Connect()); // the program ends as skipped without a cluster
    }

    void init() {
        server_ = std::make_unique<QTemporaryDir>();
        files_ = std::make_unique<QTemporaryDir>();
        destination_ = std::make_unique<QTemporaryDir>();
        fixture::server::SchemaOf(Server());
        if (!fixture::OnApi())
            MakeTables(Server(), true);
        MakeTables(Files(), true);
    }

    void aDeskBacksNothingUp() {
        if (!fixture::OnApi())
            QSKIP("a desk's role only through the functions");
        const auto before = Fingerprint(Destination());
        try {
            BackUpTables(Server(), Destination());
            QFAIL("backed up");
        } catch (const EDatabaseError &e) {
            QCOMPARE(e.Message(), BackupNeedsOwnerRole());
            QVERIFY(e.Message().contains("renshi-admin backup"));
        }
        QCOMPARE(Fingerprint(Destination()), before);
        const QString folder = BackUpTables(Files(), Destination()).folder;
        try {
            RestoreTables(folder, Server());
            QFAIL("restored");
        } catch (const EDatabaseError &e) {
            QVERIFY2(e.Message().contains("renshi-admin restore"), qPrintable(e.Message()));
        }
    }

    void oneMomentWhileAnotherConnectionWrites() {
        if (fixture::OnApi())
            QSKIP("read directly only");
        ServerWriter writer(Server());
        QTest::qWait(20);
        for (int round = 0; round < 6; ++round) {
            QTemporaryDir into;
            const BackupDone done = BackUpTables(Server(), into.path());
            const BackupManifest checked = CheckBackup(done.folder);
            const qint64 people = RowsIn(checked, "人员") - 2;
            QCOMPARE(RowsIn(checked, "身份") - 2, people);
            QCOMPARE(RowsIn(checked, "权限") - 2, people);
            // The journal's own record and each earlier round's backup.
            QCOMPARE(RowsIn(checked, "日志") - 1 - round, people);
        }
        writer.Stop();
        QVERIFY(writer.Commits() > 0);
    }

    void roundTripOnTheServer() {
        if (fixture::OnApi())
            QSKIP("read directly only");
        const QStringList atBackup = AllRows(Server());
        const BackupDone done = BackUpTables(Server(), Destination());
        QCOMPARE(done.manifest.store, kBackupFromServer);
        QCOMPARE(done.manifest.schema, fixture::server::SchemaOf(Server()));
        QVERIFY(!ReadFile(QDir(done.folder).filePath(kBackupManifestName)).contains("password"));
        Exec(PathIn(Server(), IdentityTable()),
             "INSERT INTO 身份 (编号, 名称) VALUES ('L3', '三');");
        Exec(PathIn(Server(), PersonnelTable()), "DELETE FROM 人员 WHERE 编号 = 'A01';");
        const QStringList eventsBefore = Events(Server());

        const RestoreDone restored = RestoreTables(done.folder, Server());
        QCOMPARE(AllRows(Server()), atBackup);
        QVERIFY(restored.journalKept);
        QVERIFY(restored.setAside.isEmpty());
        QCOMPARE(Events(Server()), eventsBefore + QStringList{JournalEvent::Restored});
        // The write counter follows, so that the desks read the tables again.
        QCOMPARE(fixture::server::Column(PathIn(Server(), IdentityTable()),
                                         "SELECT \"行数\"::text FROM \"变更计数\" WHERE \"表\" = "
                                         "'身份'"),
                 QStringList{"2"});
    }

    void acrossTheStores() {
        if (fixture::OnApi())
            QSKIP("read directly only");
        const QStringList original = AllRows(Files());
        const QString fromFiles = BackUpTables(Files(), Destination()).folder;
        const RestoreDone onServer = RestoreTables(fromFiles, Server());
        QVERIFY(onServer.journalKept);
        QCOMPARE(AllRows(Server()), original);

        const QString fromServer = BackUpTables(Server(), Destination()).folder;
        QTemporaryDir again;
        const RestoreDone onFiles = RestoreTables(fromServer, again.path());
        QVERIFY(onFiles.journalPutInPlace);
        QCOMPARE(AllRows(again.path()), original);
        // The server's journal came along: its records, the restore's among them, then this
        // restore's own.
        QCOMPARE(Events(again.path()).mid(Events(again.path()).size() - 2),
                 (QStringList{JournalEvent::Restored, JournalEvent::Restored}));
    }

    void anEditedBackupLeavesTheRowsAsTheyWere() {
        if (fixture::OnApi())
            QSKIP("read directly only");
        const QString folder = BackUpTables(Files(), Destination()).folder;
        QByteArray bytes = ReadFile(QDir(folder).filePath("权限.db"));
        bytes[bytes.size() - 50] = char(bytes[bytes.size() - 50] ^ 1);
        WriteFile(QDir(folder).filePath("权限.db"), bytes);
        Exec(PathIn(Server(), IdentityTable()),
             "INSERT INTO 身份 (编号, 名称) VALUES ('L3', '三');");
        const QStringList before = AllRows(Server());
        const QStringList events = Events(Server());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, RestoreTables(folder, Server()));
        QCOMPARE(AllRows(Server()), before);
        QCOMPARE(Events(Server()), events);
    }

    void aTableTheServerLacksUndoesTheRest() {
        if (fixture::OnApi())
            QSKIP("read directly only");
        const QString folder = BackUpTables(Files(), Destination()).folder;
        Exec(PathIn(Server(), IdentityTable()),
             "INSERT INTO 身份 (编号, 名称) VALUES ('L3', '三');");
        Exec(PathIn(Server(), PermissionTable()), "DROP TABLE \"权限\";");
        const QStringList people = Rows(Server(), PersonnelTable());
        const QStringList identities = Rows(Server(), IdentityTable());
        try {
            RestoreTables(folder, Server());
            QFAIL("restored");
        } catch (const EDatabaseError &e) {
            QVERIFY2(e.Message().contains("权限"), qPrintable(e.Message()));
            QVERIFY(e.Message().endsWith("什么也没有改"));
        }
        QCOMPARE(Rows(Server(), PersonnelTable()), people);
        QCOMPARE(Rows(Server(), IdentityTable()), identities);
    }
};

QTEST_GUILESS_MAIN(TestBackupServer)
#include "test_backup_server.moc"
