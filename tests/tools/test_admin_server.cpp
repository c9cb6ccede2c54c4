// renshi-admin on a data directory that names the test cluster: server-init, then
// migrate-to-server from table files, and every refusal leaving the server as it was.
// Skipped without the cluster scripts/test starts. The roles server-init names are this
// program's own, dropped at the end with all they own.

#include "../data/TableFixture.h"
#include "AdminRun.h"
#include "DataStore.h"
#include "SqlText.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {
using Run = AdminRun;

// Standard error and output together, as a terminal shows them.
Run AdminMerged(const QStringList &args, const QByteArray &input = {}) {
    AdminRunOptions options;
    options.input = input;
    options.mergeChannels = true;
    return RunAdmin(args, options);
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
    Run ServerInit() {
        return AdminMerged({"server-init", "--dir", Dir(), "--owner", Owner(), Desk()});
    }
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
    // The first value of `sql`, {S} standing for the schema; "<error>" when it fails.
    QString Value(const QByteArray &sql) {
        PGconn *conn = fixture::server::Connect();
        PGresult *result =
            PQexec(conn, QByteArray(sql).replace("{S}", QuotedIdentifier(schema_)).constData());
        const QString value = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0
                                  ? QString::fromUtf8(PQgetvalue(result, 0, 0))
                                  : QStringLiteral("<error>");
        PQclear(result);
        PQfinish(conn);
        return value;
    }
    void Sql(const QByteArray &sql) {
        PGconn *conn = fixture::server::Connect();
        fixture::server::Run(conn, QByteArray(sql).replace("{S}", QuotedIdentifier(schema_)));
        PQfinish(conn);
    }
    // The journal's rows in order, each "操作员|事件|对象|内容", joined by ",".
    QString Records() {
        return Value("SELECT coalesce(string_agg(concat_ws('|', \"操作员\", \"事件\", \"对象\", "
                     "coalesce(\"内容\", '')), ',' ORDER BY \"行号\"), '') FROM {S}.\"日志\"");
    }
    // The personnel table as an earlier version made it, without the account state.
    void DropAccountState() {
        QByteArrayList drops;
        for (const ColumnDef &column : AccountStateColumns())
            drops << "DROP COLUMN " + QuotedIdentifier(column.name);
        Sql("ALTER TABLE {S}.\"人员\" " + drops.join(", "));
    }
    // How many of the account state's columns the personnel table has.
    QString StateColumns() {
        return Value("SELECT count(*) FROM pg_attribute WHERE attrelid = '{S}.\"人员\"'::regclass "
                     "AND attname IN ('须改口令', '失败次数', '锁定至', '最近登录', '最近工作站') "
                     "AND NOT attisdropped");
    }
    // Every row's default columns, in table order.
    QString DefaultColumns() {
        return Value("SELECT string_agg(concat_ws('|', \"编号\", \"口令\", \"姓名\", "
                     "\"密级编号\", \"密级名称\"), ',' ORDER BY \"行号\") FROM {S}.\"人员\"");
    }
    // The identity A1 with the right of system maintenance, Boss (a password) and Clerk
    // (none), added through the owner's directory.
    void AddOperators() {
        QCOMPARE(AdminMerged({"add-identity", "--dir", Dir(), "A1", "管理员"}).exitCode, 0);
        QCOMPARE(AdminMerged({"set-permissions", "--dir", Dir(), "A1", "系统维护=True"}).exitCode,
                 0);
        QCOMPARE(AdminMerged({"add-operator", "--dir", Dir(), "Boss", "老板", "A1", "管理员",
                              "--password-stdin"},
                             "Boss-pass-123\n")
                     .exitCode,
                 0);
        QCOMPARE(AdminMerged({"add-operator", "--dir", Dir(), "Clerk", "职员", "A1", "管理员",
                              "--no-password"})
                     .exitCode,
                 0);
    }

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
        const Run upgrade = AdminMerged({"upgrade", "--dir", Dir(), "--owner", Owner(), Desk()});
        QCOMPARE(upgrade.exitCode, 1);
        QVERIFY2(upgrade.out.contains(QStringLiteral("已经升级过；什么也没有建")),
                 qPrintable(upgrade.out));
        // Every other command works there; list says which store it read.
        QCOMPARE(AdminMerged({"add-identity", "--dir", Dir(), "A1", "管理员"}).exitCode, 0);
        const Run list = AdminMerged({"list", "--dir", Dir()});
        QVERIFY2(list.out.contains(QStringLiteral("存储：数据库服务器")) &&
                     list.out.contains(QStringLiteral("编号=A1")),
                 qPrintable(list.out));
        QCOMPARE(AdminMerged({"init", "--dir", Dir()}).exitCode, 1); // no files beside the server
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
            QCOMPARE(AdminMerged(args).exitCode, 0);
        QCOMPARE(AdminMerged({"add-operator", "--dir", dir, "boss", "老板", "A1", "管理员",
                              "--password-stdin"},
                             "Boss-pass-123\n")
                     .exitCode,
                 0);
        QCOMPARE(AdminMerged({"add-operator", "--dir", dir, "clerk", "职员甲", "C1", "职员",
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
            const Run run = AdminMerged(step.args, step.input);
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
        const Run withoutTables = AdminMerged({"demo", Dir()});
        QCOMPARE(withoutTables.exitCode, 1);
        QVERIFY2(withoutTables.out.contains(QStringLiteral("server-init")),
                 qPrintable(withoutTables.out));
        QVERIFY(QDir(Dir()).entryList({"*.db"}).isEmpty());
        QCOMPARE(Count(QStringLiteral("身份")), QStringLiteral("<no table>"));

        QCOMPARE(ServerInit().exitCode, 0);
        QCOMPARE(AdminMerged({"add-identity", "--dir", Dir(), "X1", "临时"}).exitCode, 0);
        const Run oneTableHoldsRows = AdminMerged({"demo", Dir()});
        QCOMPARE(oneTableHoldsRows.exitCode, 1);
        QVERIFY2(oneTableHoldsRows.out.contains(QStringLiteral("已有数据")),
                 qPrintable(oneTableHoldsRows.out));
        QCOMPARE(Count(QStringLiteral("身份")), QStringLiteral("1"));
        QCOMPARE(Count(QStringLiteral("权限")), QStringLiteral("0"));
        QCOMPARE(Count(QStringLiteral("人员")), QStringLiteral("0"));

        PGconn *conn = fixture::server::Connect();
        fixture::server::Run(conn, "DELETE FROM " + QuotedIdentifier(schema_) + ".\"身份\"");
        PQfinish(conn);
        const Run demo = AdminMerged({"demo", Dir()});
        QCOMPARE(demo.exitCode, 0);
        for (const QString &table : QStringList{"人员", "身份", "权限"})
            QCOMPARE(Count(table), QStringLiteral("3"));
        QVERIFY(QDir(Dir()).entryList({"*.db"}).isEmpty());
        const Run list = AdminMerged({"list", "--dir", Dir()});
        QVERIFY2(list.out.contains(QStringLiteral("存储：数据库服务器")) &&
                     list.out.contains(QStringLiteral("编号=hr01")),
                 qPrintable(list.out));
    }

    // upgrade on a server whose personnel table lacks the account state: the columns are
    // added and nothing else changes; where the workstations could read the hashes, every
    // operator with a password must choose a new one. A second run finds nothing to do.
    void upgradeAddsTheAccountState_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<QString>("mustChange"); // operators asked for a new password
        const QString added = "的数据表 人员 中加上账户状态列：须改口令、失败次数、锁定至、"
                              "最近登录、最近工作站";
        QTest::newRow("today's server-init") << "current" << QStringList{added} << "0";
        QTest::newRow("today's server-init, upgraded from an earlier one")
            << "current, hashes once readable"
            << QStringList{added, "有口令的 1 个操作员下次登录时须设置新口令（散列值曾可读）"}
            << "1";
        QTest::newRow("an earlier server-init")
            << "earlier"
            << QStringList{"其他角色对表的权限已全部收回", added,
                           "有口令的 1 个操作员下次登录时须设置新口令"}
            << "1";
    }
    void upgradeAddsTheAccountState() {
        QFETCH(QString, server);
        QFETCH(QStringList, said);
        QFETCH(QString, mustChange);
        WriteService();
        if (server == "earlier") {
            PGconn *conn = fixture::server::Connect();
            for (const QByteArray &statement : postgres::SchemaStatements(schema_))
                fixture::server::Run(conn, statement);
            for (const QString &grant : postgres::GrantStatements(schema_, Desk()))
                fixture::server::Run(conn, grant.toUtf8());
            PQfinish(conn);
        } else {
            QCOMPARE(ServerInit().exitCode, 0);
            if (server.contains("readable"))
                Sql("INSERT INTO {S}.\"设置\" (\"名称\", \"值\") VALUES ('口令曾可读', 'true')");
        }
        DropAccountState();
        AddOperators(); // the tool works on the earlier table as before
        const QString rows = DefaultColumns();

        const QStringList upgrade{"upgrade", "--dir", Dir(), "--owner", Owner(), Desk()};
        const Run first = AdminMerged(upgrade);
        QCOMPARE(first.exitCode, 0);
        for (const QString &text : said)
            QVERIFY2(first.out.contains(text), qPrintable(first.out));
        QCOMPARE(StateColumns(), QStringLiteral("5"));
        QCOMPARE(DefaultColumns(), rows);
        QCOMPARE(Value("SELECT count(*) FROM {S}.\"人员\" WHERE \"须改口令\""), mustChange);

        const Run second = AdminMerged(upgrade);
        QCOMPARE(second.exitCode, 1);
        QVERIFY2(second.out.contains(QStringLiteral("已经升级过；什么也没有建")),
                 qPrintable(second.out));
        QCOMPARE(DefaultColumns(), rows);
        QCOMPARE(Value("SELECT count(*) FROM {S}.\"人员\" WHERE \"须改口令\""), mustChange);
        // The upgraded table serves the account commands at once.
        QCOMPARE(AdminMerged({"unlock", "--dir", Dir(), "boss"}).exitCode, 0);
    }

    // A server whose functions an earlier version made: upgrade makes them anew, the
    // workstation role keeps its right to call them, and a second upgrade is refused.
    void upgradeRemakesAnEarlierVersionsFunctions() {
        WriteService();
        QCOMPARE(ServerInit().exitCode, 0);
        AddOperators();
        Sql("DELETE FROM {S}.\"设置\" WHERE \"名称\" = '函数版本'");
        Sql("DROP FUNCTION " + QuotedIdentifier(schema_ + QStringLiteral("_api")) +
            ".locate_row(bytea, text, text, text, text) CASCADE");
        const QByteArray locate = "has_function_privilege('" + Desk().toUtf8() + "', '" +
                                  QuotedIdentifier(schema_ + QStringLiteral("_api")) +
                                  ".locate_row(bytea, text, text, text, text)', 'EXECUTE')";

        // The owner given differs from the one that owns the functions: the owner stays.
        const QStringList upgrade{"upgrade", "--dir", Dir(), Desk()};
        const Run first = AdminMerged(upgrade);
        QCOMPARE(first.exitCode, 0);
        QVERIFY2(first.out.contains(QStringLiteral("已按本版重建")), qPrintable(first.out));
        QCOMPARE(Value("SELECT " + locate), QStringLiteral("t"));
        QCOMPARE(Value("SELECT pg_get_userbyid(proowner) FROM pg_proc WHERE proname = '找行' "
                       "AND pronamespace = '{S}'::regnamespace"),
                 Owner());
        QCOMPARE(Value("SELECT count(*) FROM {S}.\"人员\""), QStringLiteral("2"));

        const Run second = AdminMerged(upgrade);
        QCOMPARE(second.exitCode, 1);
        QVERIFY2(second.out.contains(QStringLiteral("已经升级过")), qPrintable(second.out));
    }

    // unlock and --must-change on a server: through the owner's service file without a
    // sign-in (the way back when every administrator is locked out), and from a desk with
    // an operator signed in; without the columns, a message that names upgrade.
    void accountCommandsOnTheServer() {
        WriteService();
        QCOMPARE(ServerInit().exitCode, 0);
        AddOperators();
        Sql("UPDATE {S}.\"人员\" SET \"失败次数\" = 20, \"锁定至\" = '2999-01-01T00:00:00.000Z'");
        QTemporaryDir desk;
        const QString d = desk.path() + QLatin1Char('/');
        WriteService(d, Desk());
        struct Step {
            QStringList args;
            QByteArray input;
            int exitCode;
            QString shows;
        } steps[] = {
            {{"unlock", "--dir", Dir(), "BOSS"},
             {},
             0,
             "已解锁操作员 Boss：失败次数已清零（原为 20），锁定已解除"},
            {{"unlock", "--dir", d, "clerk"}, {}, 1, "须先登录：请加 --as 工号"},
            {{"unlock", "--dir", d, "--as", "boss", "--password-stdin", "clerk"},
             "Boss-pass-123\n",
             0,
             "已解锁操作员 Clerk"},
            {{"passwd", "--dir", d, "--as", "boss", "--password-stdin", "clerk", "--must-change"},
             "Boss-pass-123\nClerk-new-789\n",
             0,
             "已修改操作员 Clerk 的口令，下次登录时须设置新口令"},
        };
        for (const Step &step : steps) {
            const Run run = AdminMerged(step.args, step.input);
            QVERIFY2(run.exitCode == step.exitCode && run.out.contains(step.shows),
                     qPrintable(step.args.join(' ') + QStringLiteral(" → ") +
                                QString::number(run.exitCode) + QLatin1Char(' ') + run.out));
        }
        QCOMPARE(Value("SELECT string_agg(concat_ws('/', \"编号\", \"须改口令\", \"失败次数\", "
                       "coalesce(\"锁定至\", '-')), ',' ORDER BY \"行号\") FROM {S}.\"人员\""),
                 QStringLiteral("Boss/f/0/-,Clerk/t/0/-"));

        DropAccountState();
        const Run without = AdminMerged({"unlock", "--dir", Dir(), "boss"});
        QCOMPARE(without.exitCode, 1);
        QVERIFY2(without.out.contains(QStringLiteral(
                     "服务器上的数据表 人员 缺少账户状态列（须改口令、失败次数、锁定至、最近登录、"
                     "最近工作站），没有失败次数和锁定可清；renshi-admin upgrade 可以加上")),
                 qPrintable(without.out));
        const Run list = AdminMerged({"list", "--dir", Dir()});
        QCOMPARE(list.exitCode, 0);
        QVERIFY2(list.out.contains(QStringLiteral("（人员.db 缺少账户状态列")),
                 qPrintable(list.out));
    }

    // migrate-to-server between the layouts: what the files hold of the account state goes
    // to the server where it has the columns; a server without them takes files whose
    // state says nothing, and refuses, changing nothing, files whose state would be lost.
    void migrateAcrossTheLayouts_data() {
        QTest::addColumn<bool>("serverHasState");
        QTest::addColumn<QString>("files"); // "current", "asked" (须改口令 set), "earlier"
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::newRow("today's files, today's server") << true << "asked" << 0 << "已把 9 行复制到";
        QTest::newRow("earlier files, today's server")
            << true << "earlier" << 0 << "已把 9 行复制到";
        QTest::newRow("today's files, earlier server")
            << false << "current" << 0 << "已把 9 行复制到";
        QTest::newRow("files asking for new passwords, earlier server")
            << false << "asked" << 1
            << "的数据表 人员 没有账户状态列（须改口令、失败次数、锁定至、最近登录、最近工作站），"
               "表文件里却有它们的值；请先对服务器运行 renshi-admin upgrade；服务器上什么也没有改";
    }
    void migrateAcrossTheLayouts() {
        QFETCH(bool, serverHasState);
        QFETCH(QString, files);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QCOMPARE(AdminMerged({"demo", Dir()}).exitCode, 0);
        const QString people = Dir() + QStringLiteral("人员.db");
        if (files == "asked")
            fixture::Exec(people, "UPDATE 人员 SET 须改口令 = 1 WHERE 编号 = 'hr01'");
        if (files == "earlier") {
            QStringList kept;
            for (const ColumnDef &column : PersonnelTable().columns.mid(0, 5))
                kept << QuotedIdentifier(column.name);
            fixture::Exec(people,
                          QStringLiteral("CREATE TABLE 旧 AS SELECT %1 FROM 人员; DROP TABLE "
                                         "人员; ALTER TABLE 旧 RENAME TO 人员")
                              .arg(kept.join(", ")));
        }
        WriteService();
        QCOMPARE(ServerInit().exitCode, 0);
        if (!serverHasState)
            DropAccountState();
        const Run migrate = AdminMerged({"migrate-to-server", "--dir", Dir()});
        QCOMPARE(migrate.exitCode, exitCode);
        QVERIFY2(migrate.out.contains(said), qPrintable(migrate.out));
        QCOMPARE(Count(QStringLiteral("人员")), exitCode == 0 ? "3" : "0");
        QCOMPARE(QDir(Dir()).entryList({"*.db"}).size(), exitCode == 0 ? 0 : 4);
        if (exitCode == 0 && serverHasState)
            QCOMPARE(
                Value("SELECT string_agg(concat_ws('/', \"编号\", coalesce(\"须改口令\"::text, "
                      "'-'), coalesce(\"失败次数\"::text, '-')), ',' ORDER BY \"行号\") "
                      "FROM {S}.\"人员\""),
                files == "asked" ? QStringLiteral("admin/false/0,hr01/true/0,emp01/false/0")
                                 : QStringLiteral("admin/-/-,hr01/-/-,emp01/-/-"));
    }

    void migrateCopiesTheFilesAndPutsThemAside() {
        QCOMPARE(AdminMerged({"demo", Dir()}).exitCode, 0);
        WriteService();
        // Without the server's tables: refused, the files stay.
        QCOMPARE(AdminMerged({"migrate-to-server", "--dir", Dir()}).exitCode, 1);
        QVERIFY(QFile::exists(Dir() + QStringLiteral("人员.db")));
        QCOMPARE(ServerInit().exitCode, 0);
        const Run migrate = AdminMerged({"migrate-to-server", "--dir", Dir()});
        QCOMPARE(migrate.exitCode, 0);
        QCOMPARE(Count(QStringLiteral("人员")), QStringLiteral("3"));
        QCOMPARE(Count(QStringLiteral("权限")), QStringLiteral("3"));
        const QStringList aside =
            QDir(Dir()).entryList({QStringLiteral("本地表-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(QDir(Dir() + aside.first()).entryList({"*.db"}).size(), 4);
        QVERIFY(QDir(Dir()).entryList({"*.db"}).isEmpty());
        // The journal's rows went along, demo's records first, and the copy's own after.
        const QString records = Records();
        QVERIFY2(
            records.startsWith("renshi-admin|新增身份|A1|名称：系统管理员,") &&
                records.endsWith(",renshi-admin|迁移到服务器|" + Dir() + "|表行数：9；日志行数：9"),
            qPrintable(records));
        QCOMPARE(Count(QStringLiteral("日志")), QStringLiteral("10"));
        // The directory now names the server alone; the operators sign in from there.
        const Run list = AdminMerged({"list", "--dir", Dir()});
        QVERIFY2(list.out.contains(QStringLiteral("编号=admin")), qPrintable(list.out));
        // Files again, and the server's tables hold rows: refused, nothing added.
        for (const QString &file : QDir(Dir() + aside.first()).entryList({"*.db"}))
            QVERIFY(QFile::copy(Dir() + aside.first() + '/' + file, Dir() + file));
        QCOMPARE(AdminMerged({"migrate-to-server", "--dir", Dir()}).exitCode, 1);
        QCOMPARE(Count(QStringLiteral("人员")), QStringLiteral("3"));
        QCOMPARE(Count(QStringLiteral("日志")), QStringLiteral("10"));
        QCOMPARE(QDir(Dir()).entryList({"*.db"}).size(), 4);
        // Only the last table holds rows: the two copied before it are taken back.
        PGconn *conn = fixture::server::Connect();
        for (const char *table : {"\"人员\"", "\"身份\""})
            fixture::server::Run(conn, "DELETE FROM " + QuotedIdentifier(schema_) + '.' + table);
        PQfinish(conn);
        const Run lastHoldsRows = AdminMerged({"migrate-to-server", "--dir", Dir()});
        QCOMPARE(lastHoldsRows.exitCode, 1);
        QVERIFY2(
            lastHoldsRows.out.contains(QStringLiteral("数据表 权限 中已有数据；迁移只往空表里写，"
                                                      "服务器上什么也没有改")),
            qPrintable(lastHoldsRows.out));
        QCOMPARE(Count(QStringLiteral("人员")), QStringLiteral("0"));
        QCOMPARE(Count(QStringLiteral("身份")), QStringLiteral("0"));
        QCOMPARE(QDir(Dir()).entryList({"*.db"}).size(), 4);
        // Files with a journal onto a server without one: refused, nothing copied.
        Sql("DROP TABLE {S}.\"日志\"");
        const Run noJournal = AdminMerged({"migrate-to-server", "--dir", Dir()});
        QCOMPARE(noJournal.exitCode, 1);
        QVERIFY2(noJournal.out.contains(QStringLiteral("服务器上却没有日志表")),
                 qPrintable(noJournal.out));
        QCOMPARE(Count(QStringLiteral("人员")), QStringLiteral("0"));
        QCOMPARE(QDir(Dir()).entryList({"*.db"}).size(), 4);
    }

    // On the owner's directory the tool records its changes on the server and reads the
    // journal there directly; --prune-before deletes and records in one transaction. A
    // desk's directory needs a sign-in to read, and may delete nothing.
    void journalOnTheServer() {
        WriteService();
        QCOMPARE(ServerInit().exitCode, 0);
        QCOMPARE(AdminMerged({"add-identity", "--dir", Dir(), "A1", "管理员"}).exitCode, 0);
        QCOMPARE(AdminMerged({"set-permissions", "--dir", Dir(), "A1", "系统维护=True"}).exitCode,
                 0);
        QCOMPARE(Records(), QStringLiteral("renshi-admin|新增身份|A1|名称：管理员,"
                                           "renshi-admin|修改权限|A1|人事档案：空→空；报表打印：空→"
                                           "空；工资管理：空→空；系统维护：空→True；信息查询：空→"
                                           "空；人员管理：空→空"));
        const Run all = AdminMerged({"journal", "--dir", Dir()});
        QCOMPARE(all.exitCode, 0);
        QStringList lines = all.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[1].contains("\t新增身份\tA1\t") && lines[2].contains("\t修改权限\tA1\t"),
                 qPrintable(all.out));
        const Run chosen = AdminMerged(
            {"journal", "--dir", Dir(), "--event", "修改权限", "--operator", "RENSHI-ADMIN"});
        QCOMPARE(chosen.out.count('\n'), 2);
        const Run list = AdminMerged({"list", "--dir", Dir()});
        QVERIFY2(list.out.contains(QStringLiteral("日志.db（2 行，")), qPrintable(list.out));

        QTemporaryDir desk;
        const QString d = desk.path() + QLatin1Char('/');
        WriteService(d, Desk());
        const Run unsigned_ = AdminMerged({"journal", "--dir", d});
        QCOMPARE(unsigned_.exitCode, 1);
        QVERIFY2(unsigned_.out.contains(QStringLiteral("须先登录")), qPrintable(unsigned_.out));
        const Run deskPrune = AdminMerged({"journal", "--dir", d, "--prune-before", "2026-01-01"});
        QCOMPARE(deskPrune.exitCode, 1);
        QVERIFY2(deskPrune.out.contains(QStringLiteral("不能删除日志的行")),
                 qPrintable(deskPrune.out));

        // A moment past both records, not to come.
        QTest::qWait(1100);
        const QString cutoff =
            QDateTime::currentDateTimeUtc().toString("yyyy-MM-ddTHH:mm:ss") + QLatin1Char('Z');
        const Run prune = AdminMerged({"journal", "--dir", Dir(), "--prune-before", cutoff});
        QCOMPARE(prune.exitCode, 0);
        QCOMPARE(Records(), QStringLiteral("renshi-admin|清理日志|%1|行数：2；早于：%2.000Z")
                                .arg(Dir(), cutoff.chopped(1)));

        // Through the server's functions: read by an operator who may enter 系统维护 only.
        QCOMPARE(AdminMerged({"add-identity", "--dir", Dir(), "C1", "职员"}).exitCode, 0);
        QCOMPARE(AdminMerged({"set-permissions", "--dir", Dir(), "C1", "系统维护=False"}).exitCode,
                 0);
        QCOMPARE(AdminMerged({"add-operator", "--dir", Dir(), "boss", "老板", "A1", "管理员",
                              "--password-stdin"},
                             "Boss-pass-123\n")
                     .exitCode,
                 0);
        QCOMPARE(AdminMerged({"add-operator", "--dir", Dir(), "clerk", "职员甲", "C1", "职员",
                              "--password-stdin"},
                             "Clerk-pass-456\n")
                     .exitCode,
                 0);
        const Run maintainer = AdminMerged(
            {"journal", "--dir", d, "--as", "boss", "--password-stdin", "--event", "新增工号"},
            "Boss-pass-123\n");
        QCOMPARE(maintainer.exitCode, 0);
        lines = maintainer.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[1].contains("\t新增工号\tboss\t") &&
                     lines[2].contains("\t新增工号\tclerk\t"),
                 qPrintable(maintainer.out));
        const Run clerk = AdminMerged({"journal", "--dir", d, "--as", "clerk", "--password-stdin"},
                                      "Clerk-pass-456\n");
        QCOMPARE(clerk.exitCode, 1);
        QVERIFY2(!clerk.out.contains("新增工号"), qPrintable(clerk.out));
    }

    // upgrade adds the journal to a server that lacks it, and records that.
    void upgradeAddsTheJournal() {
        WriteService();
        QCOMPARE(ServerInit().exitCode, 0);
        Sql("DROP TABLE {S}.\"日志\"");
        const Run upgrade = AdminMerged({"upgrade", "--dir", Dir(), "--owner", Owner(), Desk()});
        QCOMPARE(upgrade.exitCode, 0);
        QVERIFY2(upgrade.out.contains(QStringLiteral("中建好日志表 日志")),
                 qPrintable(upgrade.out));
        QCOMPARE(Records(), "renshi-admin|升级表|" + Dir() + "|新表：日志");
        const Run again = AdminMerged({"upgrade", "--dir", Dir(), "--owner", Owner(), Desk()});
        QCOMPARE(again.exitCode, 1);
        QVERIFY2(again.out.contains(QStringLiteral("已经升级过")), qPrintable(again.out));
    }
};

QTEST_GUILESS_MAIN(AdminServer)
#include "test_admin_server.moc"
