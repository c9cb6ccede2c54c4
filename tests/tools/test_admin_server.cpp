// renshi-admin on a data directory that names the test cluster: server-init, then
// migrate-to-server from table files, and every refusal leaving the server as it was.
// Skipped without the cluster scripts/test starts. The roles server-init names are this
// program's own, dropped at the end with all they own.

#include "../data/ServerFixture.h"
#include "SqlText.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
struct Run {
    int exitCode = -1;
    QString out;
};

Run Admin(const QStringList &args, const QByteArray &input = {}) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QCoreApplication::applicationDirPath() + "/renshi-admin", args);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}
} // namespace

class AdminServer : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString schema_;

    QString Dir() const { return dir_->path() + QLatin1Char('/'); }
    static QString Desk() {
        return QStringLiteral("admin_desk_%1").arg(QCoreApplication::applicationPid());
    }
    static QString Owner() {
        return QStringLiteral("admin_owner_%1").arg(QCoreApplication::applicationPid());
    }
    Run ServerInit() { return Admin({"server-init", "--dir", Dir(), "--owner", Owner(), Desk()}); }
    QString Count(const QString &table) {
        PGconn *conn = fixture::server::Connect();
        PGresult *result = PQexec(conn, ("SELECT count(*) FROM " + QuotedIdentifier(schema_) + '.' +
                                         QuotedIdentifier(table))
                                            .constData());
        const QString count = PQresultStatus(result) == PGRES_TUPLES_OK
                                  ? QString::fromUtf8(PQgetvalue(result, 0, 0))
                                  : QStringLiteral("<no table>");
        PQclear(result);
        PQfinish(conn);
        return count;
    }
    void WriteService(const QString &directory, const QString &user) {
        QFile file(directory + kServerFileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[renshi]\nhost=%1\nport=%2\ndbname=%3\nuser=%4\n"
                                  "options=-csearch_path=%5\n")
                       .arg(fixture::server::Host(), fixture::server::Port(),
                            fixture::server::Database(), user, schema_)
                       .toUtf8());
    }
    void WriteService() { WriteService(Dir(), QStringLiteral("postgres")); }

private slots:
    void initTestCase() {
        if (fixture::server::Host().isEmpty())
            QSKIP("runs on the test cluster only (RENSHI_TEST_PGHOST)");
        PGconn *conn = fixture::server::Connect();
        fixture::server::Run(conn, "CREATE ROLE " + QuotedIdentifier(Desk()) + " LOGIN");
        PQfinish(conn);
    }
    void cleanupTestCase() {
        if (fixture::server::Host().isEmpty())
            return;
        PGconn *conn = fixture::server::Connect();
        fixture::server::Run(conn, "DO $$ BEGIN IF EXISTS (SELECT FROM pg_roles WHERE rolname = '" +
                                       Owner().toUtf8() + "') THEN DROP OWNED BY " +
                                       QuotedIdentifier(Owner()) + "; DROP ROLE " +
                                       QuotedIdentifier(Owner()) + "; END IF; END $$");
        fixture::server::Run(conn, "DROP OWNED BY " + QuotedIdentifier(Desk()));
        fixture::server::Run(conn, "DROP ROLE " + QuotedIdentifier(Desk()));
        PQfinish(conn);
    }
    void init() {
        static int made = 0;
        dir_ = std::make_unique<QTemporaryDir>();
        schema_ = QStringLiteral("admin%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    }

    void serverInitCreatesOnceAndGrantsTheFunctions() {
        WriteService();
        const Run first = ServerInit();
        QCOMPARE(first.exitCode, 0);
        QVERIFY2(first.out.contains(QStringLiteral("工作站的角色 %1 只能调用模式 %2_api 中的函数")
                                        .arg(Desk(), schema_)),
                 qPrintable(first.out));
        QCOMPARE(Count(QStringLiteral("权限")), QStringLiteral("0"));
        const Run second = ServerInit();
        QCOMPARE(second.exitCode, 1);
        QVERIFY2(second.out.contains(QStringLiteral("已有")), qPrintable(second.out));
        const Run upgrade = Admin({"upgrade", "--dir", Dir(), "--owner", Owner(), Desk()});
        QCOMPARE(upgrade.exitCode, 1);
        QVERIFY2(upgrade.out.contains(QStringLiteral("已经升级过；什么也没有建")),
                 qPrintable(upgrade.out));
        // Every other command works there; list says which store it read.
        QCOMPARE(Admin({"add-identity", "--dir", Dir(), "A1", "管理员"}).exitCode, 0);
        const Run list = Admin({"list", "--dir", Dir()});
        QVERIFY2(list.out.contains(QStringLiteral("存储：数据库服务器")) &&
                     list.out.contains(QStringLiteral("编号=A1")),
                 qPrintable(list.out));
        QCOMPARE(Admin({"init", "--dir", Dir()}).exitCode, 1); // no files beside the server
        QVERIFY(!QFile::exists(Dir() + QStringLiteral("人员.db")));
    }

    // A desk's directory reaches the tables only through the server's functions: every
    // command there needs an operator signed in with --as, and a write needs that
    // operator's right to maintain the system. Steps in order, on one server.
    void deskCommandsSignAnOperatorIn() {
        WriteService();
        QCOMPARE(ServerInit().exitCode, 0);
        const QString dir = Dir();
        for (const QStringList &args : {QStringList{"add-identity", "--dir", dir, "A1", "管理员"},
                                        {"set-permissions", "--dir", dir, "A1", "系统维护=True"},
                                        {"add-identity", "--dir", dir, "C1", "职员"},
                                        {"set-permissions", "--dir", dir, "C1", "系统维护=False"}})
            QCOMPARE(Admin(args).exitCode, 0);
        QCOMPARE(Admin({"add-operator", "--dir", dir, "boss", "老板", "A1", "管理员",
                        "--password-stdin"},
                       "Boss-pass-123\n")
                     .exitCode,
                 0);
        QCOMPARE(Admin({"add-operator", "--dir", dir, "clerk", "职员甲", "C1", "职员",
                        "--password-stdin"},
                       "Clerk-pass-456\n")
                     .exitCode,
                 0);
        QTemporaryDir desk;
        const QString d = desk.path() + QLatin1Char('/');
        WriteService(d, Desk());
        struct Step {
            QStringList args;
            QByteArray input;
            int exitCode;
            QString shows;
        } steps[] = {
            {{"list", "--dir", d}, {}, 1, "须先登录：请加 --as 工号"},
            {{"list", "--dir", d, "--password-stdin"}, {}, 2, "--password-stdin 只和 --as 一起用"},
            {{"list", "--dir", d, "--as", "nobody", "--password-stdin"},
             "x\n",
             1,
             "没有工号 nobody"},
            {{"list", "--dir", d, "--as", "BOSS", "--password-stdin"},
             "wrong\n",
             1,
             "工号 BOSS 的口令不正确"},
            {{"list", "--dir", d, "--as", "clerk", "--password-stdin"},
             "Clerk-pass-456\n",
             0,
             "口令=（服务器核对，不可见）"},
            {{"add-identity", "--dir", d, "--as", "clerk", "--password-stdin", "X1", "某"},
             "Clerk-pass-456\n",
             1,
             "没有“系统维护”权限"},
            {{"add-identity", "--dir", d, "--as", "boss", "--password-stdin", "X1", "某"},
             "Boss-pass-123\n",
             0,
             "已添加身份 X1"},
            // The sign-in password comes first, the new one on the next line.
            {{"passwd", "--dir", d, "--as", "boss", "--password-stdin", "clerk"},
             "Boss-pass-123\nClerk-new-789\n",
             0,
             "已修改操作员 clerk 的口令"},
            {{"list", "--dir", d, "--as", "clerk", "--password-stdin"},
             "Clerk-new-789\n",
             0,
             "编号=X1"},
        };
        for (const Step &step : steps) {
            const Run run = Admin(step.args, step.input);
            QVERIFY2(run.exitCode == step.exitCode && run.out.contains(step.shows),
                     qPrintable(step.args.join(' ') + QStringLiteral(" → ") +
                                QString::number(run.exitCode) + QLatin1Char(' ') + run.out));
        }
        QCOMPARE(Count(QStringLiteral("身份")), QStringLiteral("3"));
        // Each command signed out when it was done.
        PGconn *conn = fixture::server::Connect();
        PGresult *open = PQexec(conn, ("SELECT count(*) FROM " + QuotedIdentifier(schema_) +
                                       ".\"会话\" WHERE \"结束\" IS NULL")
                                          .constData());
        QCOMPARE(QString::fromUtf8(PQgetvalue(open, 0, 0)), QStringLiteral("0"));
        PQclear(open);
        PQfinish(conn);
    }

    // demo on a directory that names the server fills the server's tables, never table
    // files beside the service file; tables that are missing or hold rows are refused
    // before anything is written.
    void demoFillsTheServersEmptyTables() {
        WriteService();
        const Run withoutTables = Admin({"demo", Dir()});
        QCOMPARE(withoutTables.exitCode, 1);
        QVERIFY2(withoutTables.out.contains(QStringLiteral("server-init")),
                 qPrintable(withoutTables.out));
        QVERIFY(QDir(Dir()).entryList({"*.db"}).isEmpty());
        QCOMPARE(Count(QStringLiteral("身份")), QStringLiteral("<no table>"));

        QCOMPARE(ServerInit().exitCode, 0);
        QCOMPARE(Admin({"add-identity", "--dir", Dir(), "X1", "临时"}).exitCode, 0);
        const Run oneTableHoldsRows = Admin({"demo", Dir()});
        QCOMPARE(oneTableHoldsRows.exitCode, 1);
        QVERIFY2(oneTableHoldsRows.out.contains(QStringLiteral("已有数据")),
                 qPrintable(oneTableHoldsRows.out));
        QCOMPARE(Count(QStringLiteral("身份")), QStringLiteral("1"));
        QCOMPARE(Count(QStringLiteral("权限")), QStringLiteral("0"));
        QCOMPARE(Count(QStringLiteral("人员")), QStringLiteral("0"));

        PGconn *conn = fixture::server::Connect();
        fixture::server::Run(conn, "DELETE FROM " + QuotedIdentifier(schema_) + ".\"身份\"");
        PQfinish(conn);
        const Run demo = Admin({"demo", Dir()});
        QCOMPARE(demo.exitCode, 0);
        for (const QString &table : QStringList{"人员", "身份", "权限"})
            QCOMPARE(Count(table), QStringLiteral("3"));
        QVERIFY(QDir(Dir()).entryList({"*.db"}).isEmpty());
        const Run list = Admin({"list", "--dir", Dir()});
        QVERIFY2(list.out.contains(QStringLiteral("存储：数据库服务器")) &&
                     list.out.contains(QStringLiteral("编号=hr01")),
                 qPrintable(list.out));
    }

    void migrateCopiesTheFilesAndPutsThemAside() {
        QCOMPARE(Admin({"demo", Dir()}).exitCode, 0);
        WriteService();
        // Without the server's tables: refused, the files stay.
        QCOMPARE(Admin({"migrate-to-server", "--dir", Dir()}).exitCode, 1);
        QVERIFY(QFile::exists(Dir() + QStringLiteral("人员.db")));
        QCOMPARE(ServerInit().exitCode, 0);
        const Run migrate = Admin({"migrate-to-server", "--dir", Dir()});
        QCOMPARE(migrate.exitCode, 0);
        QCOMPARE(Count(QStringLiteral("人员")), QStringLiteral("3"));
        QCOMPARE(Count(QStringLiteral("权限")), QStringLiteral("3"));
        const QStringList aside =
            QDir(Dir()).entryList({QStringLiteral("本地表-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(QDir(Dir() + aside.first()).entryList({"*.db"}).size(), 3);
        QVERIFY(QDir(Dir()).entryList({"*.db"}).isEmpty());
        // The directory now names the server alone; the operators sign in from there.
        const Run list = Admin({"list", "--dir", Dir()});
        QVERIFY2(list.out.contains(QStringLiteral("编号=admin")), qPrintable(list.out));
        // Files again, and the server's tables hold rows: refused, nothing added.
        for (const QString &file : QDir(Dir() + aside.first()).entryList({"*.db"}))
            QVERIFY(QFile::copy(Dir() + aside.first() + '/' + file, Dir() + file));
        QCOMPARE(Admin({"migrate-to-server", "--dir", Dir()}).exitCode, 1);
        QCOMPARE(Count(QStringLiteral("人员")), QStringLiteral("3"));
        QCOMPARE(QDir(Dir()).entryList({"*.db"}).size(), 3);
        // Only the last table holds rows: the two copied before it are taken back.
        PGconn *conn = fixture::server::Connect();
        for (const char *table : {"\"人员\"", "\"身份\""})
            fixture::server::Run(conn, "DELETE FROM " + QuotedIdentifier(schema_) + '.' + table);
        PQfinish(conn);
        const Run lastHoldsRows = Admin({"migrate-to-server", "--dir", Dir()});
        QCOMPARE(lastHoldsRows.exitCode, 1);
        QVERIFY2(
            lastHoldsRows.out.contains(QStringLiteral("数据表 权限 中已有数据；迁移只往空表里写，"
                                                      "服务器上什么也没有改")),
            qPrintable(lastHoldsRows.out));
        QCOMPARE(Count(QStringLiteral("人员")), QStringLiteral("0"));
        QCOMPARE(Count(QStringLiteral("身份")), QStringLiteral("0"));
        QCOMPARE(QDir(Dir()).entryList({"*.db"}).size(), 3);
    }
};

QTEST_GUILESS_MAIN(AdminServer)
#include "test_admin_server.moc"
