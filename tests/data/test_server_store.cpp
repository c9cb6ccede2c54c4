// What only the server store has: the service file, the connection and its failures,
// the rights of the role, and its answers beside the files' (lookups by index, widths).
// Runs on the test cluster (RENSHI_TEST_STORE=server); skipped elsewhere.

#include "DataStore.h"
#include "Exceptions.h"
#include "Schema.h"
#include "Table.h"
#include "TableFixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
const QString kJobNo = QStringLiteral("编号");

QString ServiceText(const QString &extra = {}) {
    return QStringLiteral("[renshi]\nhost=%1\nport=%2\ndbname=%3\nuser=postgres\n")
               .arg(fixture::server::Host(), fixture::server::Port(), fixture::server::Database()) +
           extra;
}

bool RunShell(const QByteArray &variable) {
    const QString command = qEnvironmentVariable(variable.constData());
    return !command.isEmpty() &&
           QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), command}) == 0;
}
} // namespace

class ServerStore : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;

    QString ServiceFile() const { return dir_->filePath(kServerFileName); }
    void WriteService(const QString &text,
                      QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner) {
        QFile file(ServiceFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        file.close();
        QVERIFY(file.setPermissions(mode));
    }
    std::unique_ptr<TTable> OpenPeople(const QString &name = QStringLiteral("Table1")) {
        auto t = std::make_unique<TTable>(name);
        t->SetDatabaseName(dir_->path());
        t->SetTableName(QStringLiteral("人员"));
        t->Open();
        return t;
    }
    QString OpenError() {
        try {
            OpenPeople();
        } catch (const EDatabaseError &e) {
            return e.Message();
        }
        return QStringLiteral("<opened>");
    }

private slots:
    void initTestCase() {
        if (!fixture::OnServer())
            QSKIP("runs on the test cluster only (RENSHI_TEST_STORE=server)");
    }
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        fixture::CreateTable(dir_->path(), PersonnelTable());
        path_ = dir_->filePath(QStringLiteral("人员.db"));
    }

    // Service files that cannot serve: each refused with one message saying why.
    void badServiceFiles_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("says");
        const int privateMode = int(QFile::ReadOwner | QFile::WriteOwner);
        const int readable = privateMode | int(QFile::ReadGroup | QFile::ReadOther);
        QTest::newRow("empty") << QString() << privateMode << "中没有 [renshi] 一节";
        QTest::newRow("another section") << "[other]\nhost=/nowhere\n"
                                         << privateMode << "中没有 [renshi] 一节";
        QTest::newRow("unknown host")
            << "[renshi]\nhost=no-such-host.invalid\ndbname=x\n"
            << privateMode
            << "无法连接数据库服务器（主机 no-such-host.invalid，端口 5432，数据库 x）";
        QTest::newRow("unknown database")
            << ServiceText().replace("dbname=" + fixture::server::Database(), "dbname=nowhere")
            << privateMode << "上没有这个数据库";
        QTest::newRow("password readable by others")
            << ServiceText(QStringLiteral("password=geheim\n")) << readable << "chmod 600";
        QTest::newRow("unknown role")
            << "[renshi]\nhost=" + fixture::server::Host() + "\nport=" + fixture::server::Port() +
                   "\nuser=nobody_here\n"
            << privateMode << "拒绝了用户 'nobody_here' 的登录";
    }
    void badServiceFiles() {
        QFETCH(QString, text);
        QFETCH(int, mode);
        QFETCH(QString, says);
        WriteService(text, QFile::Permissions(mode));
        const QString message = OpenError();
        QVERIFY2(message.contains(says), qPrintable(message));
        QVERIFY(!message.contains(QStringLiteral("geheim")));
    }

    // A readable service file without a password is fine: the password file holds it.
    void aReadableServiceFileWithoutPasswordOpens() {
        WriteService(ServiceText(QStringLiteral("options=-csearch_path=") +
                                 fixture::server::SchemaOf(dir_->path()) + "\n"),
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        QVERIFY(OpenPeople()->Active());
    }

    void bothStoresAreRefusedNamingBoth() {
        CreateTableFile(dir_->path(), IdentityTable());
        const QString message = OpenError();
        QVERIFY2(message.contains(kServerFileName) && message.contains(QStringLiteral("身份.db")),
                 qPrintable(message));
    }

    void aMissingTableNamesTheServer() {
        auto t = std::make_unique<TTable>(QStringLiteral("Table1"));
        t->SetDatabaseName(dir_->path());
        t->SetTableName(QStringLiteral("权限"));
        try {
            t->Open();
            QFAIL("opened a table the server lacks");
        } catch (const EDatabaseError &e) {
            QVERIFY2(e.Message().contains(QStringLiteral("中没有数据表 '权限'")) &&
                         e.Message().contains(fixture::server::Host()),
                     qPrintable(e.Message()));
        }
    }

    // Tables made by hand on the server that lack a column or hold another type: the
    // same message as a table file lacking that column, or one clear message naming the
    // server; never a crash, and the rows on the server stay as they were.
    void handMadeTables_data() {
        QTest::addColumn<QString>("create"); // the table, its rows, in the server's SQL
        QTest::addColumn<QString>("step");   // what the window does that meets the fault
        QTest::addColumn<QString>("says");   // the message, or a part of it
        const QString rowNumber =
            QStringLiteral(", \"行号\" bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
        const QString flags = QStringLiteral("人事档案 %1, 报表打印 %1, 工资管理 %1, 系统维护 %1, "
                                             "信息查询 %1, 人员管理 %1");
        QTest::newRow("人员 without 口令")
            << "CREATE TABLE 人员 (编号 varchar(10), 姓名 varchar(20)" + rowNumber +
                   "); INSERT INTO 人员 (编号, 姓名) VALUES ('A1', '甲');"
            << "read 口令"
            << "Table1: 未发现字段 '口令'";
        QTest::newRow("权限 without 权限编号")
            << "CREATE TABLE 权限 (编号 varchar(10), " + flags.arg("boolean") + rowNumber +
                   "); INSERT INTO 权限 (编号, 人事档案) VALUES ('A1', true);"
            << "find A1"
            << "Table1: 未发现字段 '权限编号'";
        QTest::newRow("权限 with five flags")
            << "CREATE TABLE 权限 (权限编号 varchar(10), a boolean, b boolean, c boolean, "
               "d boolean, e boolean" +
                   rowNumber + "); INSERT INTO 权限 (权限编号, a) VALUES ('A1', true);"
            << "read the sixth flag"
            << "列表索引越界 (6)";
        QTest::newRow("人员 without 行号")
            << QStringLiteral("CREATE TABLE 人员 (编号 varchar(10), 口令 varchar(128), 姓名 "
                              "varchar(20), 密级编号 varchar(10), 密级名称 varchar(20)); "
                              "INSERT INTO 人员 (编号) VALUES ('A1');")
            << "open"
            << "没有行号列";
        QTest::newRow("行号 as text")
            << QStringLiteral(
                   "CREATE TABLE 人员 (编号 varchar(10), 口令 varchar(128), 姓名 "
                   "varchar(20), 密级编号 varchar(10), 密级名称 varchar(20), "
                   "\"行号\" text); INSERT INTO 人员 (编号, \"行号\") VALUES ('A1', 'x');")
            << "open"
            << "的行号列 \"行号\" 不是整数列";
        // character(n) pads with blanks on the server; it reads as stored, as on the files,
        // so that the operator's identity number finds its permission row.
        QTest::newRow("编号 as character(10)")
            << "CREATE TABLE 人员 (编号 character(10), 口令 varchar(128), 姓名 varchar(20), "
               "密级编号 character(10), 密级名称 varchar(20)" +
                   rowNumber + "); INSERT INTO 人员 (编号, 密级编号) VALUES ('A1', 'L1');"
            << "read 密级编号"
            << "L1|A1|";
        QTest::newRow("flags as integers, a flag written")
            << "CREATE TABLE 权限 (权限编号 varchar(10), " + flags.arg("integer") + rowNumber +
                   "); INSERT INTO 权限 (权限编号, 人事档案) VALUES ('A1', 1);"
            << "write False into 人事档案"
            << "不接受该值：值与字段的类型不符";
        QTest::newRow("编号 as integer, text written")
            << "CREATE TABLE 人员 (编号 integer, 口令 varchar(128), 姓名 varchar(20), 密级编号 "
               "varchar(10), 密级名称 varchar(20)" +
                   rowNumber + "); INSERT INTO 人员 (编号) VALUES (7);"
            << "write x1 into 编号"
            << "不接受该值：值与字段的类型不符";
    }
    void handMadeTables() {
        QFETCH(QString, create);
        QFETCH(QString, step);
        QFETCH(QString, says);
        const QString table = create.section(QLatin1Char(' '), 2, 2);
        const QString path = dir_->filePath(table + QStringLiteral(".db"));
        fixture::server::Exec(path, QStringLiteral("DROP TABLE IF EXISTS %1;").arg(table));
        {
            // Made as a person would: no row number or trigger added by the fixture.
            PGconn *conn = fixture::server::ConnectTo(dir_->path());
            fixture::server::Run(conn, create.toUtf8());
            PQfinish(conn);
        }
        const QString rowsSql =
            QStringLiteral("SELECT md5(string_agg(t::text, '|')) FROM %1 t").arg(table);
        const QStringList before = fixture::Column(path, rowsSql);
        auto t = std::make_unique<TTable>(QStringLiteral("Table1"));
        t->SetDatabaseName(dir_->path());
        t->SetTableName(table);
        QString message = QStringLiteral("<no error>");
        try {
            t->Open();
            if (step == QStringLiteral("read 口令")) {
                QVERIFY(t->Locate(kJobNo, QStringLiteral("a1"), loCaseInsensitive));
                t->FieldByName(QStringLiteral("口令")).AsString();
            } else if (step == QStringLiteral("read 密级编号")) {
                QVERIFY(t->Locate(kJobNo, QStringLiteral("a1"), loCaseInsensitive));
                message = t->FieldByName(QStringLiteral("密级编号")).AsString() + '|' +
                          t->FieldByName(kJobNo).AsString() + '|';
            } else if (step == QStringLiteral("find A1")) {
                t->Locate(QStringLiteral("权限编号"), QStringLiteral("A1"), loCaseInsensitive);
            } else if (step == QLatin1String("read the sixth flag")) {
                t->Fields(6).AsString();
            } else if (step.startsWith(QLatin1String("write "))) {
                const QStringList words = step.split(QLatin1Char(' '));
                const QString column = words.size() == 4 ? words[3] : words[1];
                const QString value = words.size() == 4 ? words[1] : QStringLiteral("乙");
                t->Edit();
                t->FieldByName(column).SetAsString(value);
                t->Post();
            }
        } catch (const Exception &e) {
            message = e.Message();
        }
        QVERIFY2(message.contains(says), qPrintable(message));
        if (t->Active() && t->State() != TDataSetState::dsBrowse)
            t->Cancel();
        t.reset();
        QCOMPARE(fixture::Column(path, rowsSql), before);
    }

    // Job numbers with quotes, wildcards and SQL match only themselves; ASCII letters
    // fold, other letters do not, as on the files.
    void lookupsMatchOnlyThemselves_data() {
        QTest::addColumn<QString>("sought");
        QTest::addColumn<QString>("found"); // empty: none
        QTest::newRow("quote") << "o'k"
                               << "o'k";
        QTest::newRow("percent is no wildcard") << "%"
                                                << "";
        QTest::newRow("underscore is no wildcard") << "a_c"
                                                   << "a_c";
        QTest::newRow("underscore matches no other") << "abc"
                                                     << "";
        QTest::newRow("SQL text") << "x' OR '1'='1"
                                  << "";
        QTest::newRow("ASCII case folded") << "A_C"
                                           << "a_c";
        QTest::newRow("non-ASCII case kept") << "Ä1"
                                             << "";
        QTest::newRow("non-ASCII same case") << "ä1"
                                             << "ä1";
    }
    void lookupsMatchOnlyThemselves() {
        QFETCH(QString, sought);
        QFETCH(QString, found);
        fixture::AddPeople(path_, {{"o''k", "甲"}, {"a_c", "乙"}, {"ä1", "丙"}});
        auto t = OpenPeople();
        QCOMPARE(t->Locate(kJobNo, sought, loCaseInsensitive), !found.isEmpty());
        if (!found.isEmpty())
            QCOMPARE(t->FieldByName(kJobNo).AsString(), found);
        QCOMPARE(fixture::Column(path_, QStringLiteral("SELECT count(*) FROM 人员")),
                 QStringList{"3"});
    }

    // The case-insensitive lookup is the very expression of the index.
    void theLookupUsesTheIndex() {
        fixture::AddPeople(path_, {{"A1", "甲"}});
        const QStringList plan = fixture::Column(
            path_, QStringLiteral("SET enable_seqscan = off; EXPLAIN SELECT 1 FROM 人员 WHERE "
                                  "lower(\"编号\"::text COLLATE \"C\") = 'a1'"));
        QVERIFY2(plan.join(' ').contains(QStringLiteral("人员_编号")), qPrintable(plan.join('\n')));
    }

    // Another workstation's direct writes are seen at the next lookup, and a write of
    // this object's own is not taken for someone else's.
    void othersWritesAreNoticed() {
        fixture::AddPeople(path_, {{"A1", "甲"}, {"A2", "乙"}});
        auto t = OpenPeople();
        QCOMPARE(t->RecordCount(), 2);
        fixture::Exec(path_, QStringLiteral("INSERT INTO 人员 (编号) VALUES ('A3');"));
        QVERIFY(t->Locate(kJobNo, QStringLiteral("a3"), loCaseInsensitive));
        QCOMPARE(t->RecordCount(), 3);
        t->Edit();
        t->FieldByName(QStringLiteral("姓名")).SetAsString(QStringLiteral("丁"));
        t->Post();
        QCOMPARE(fixture::Column(path_, QStringLiteral("SELECT 姓名 FROM 人员 WHERE 编号 = 'A3'")),
                 QStringList{"丁"});
    }

    // Each table's row count is kept beside it, so that opening a large table need not
    // count its rows. It follows writes of every kind, from any connection; a count that
    // is wrong or unknown still gives the right rows.
    void theKeptRowCountFollowsEveryWrite_data() {
        QTest::addColumn<QString>("sql"); // run on the server after A1, A2 and A3 are stored
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("kept"); // the kept count is exact afterwards
        QTest::newRow("rows added in one statement")
            << "INSERT INTO 人员 (编号) SELECT 'B' || i FROM generate_series(1, 500) i;" << 503
            << true;
        QTest::newRow("rows deleted in one statement")
            << "DELETE FROM 人员 WHERE 编号 <> 'A2';" << 1 << true;
        QTest::newRow("every row removed at once") << "TRUNCATE 人员;" << 0 << true;
        QTest::newRow("a count gone wrong")
            << "UPDATE 变更计数 SET 行数 = 7, 次数 = 次数 + 1 WHERE 表 = '人员';" << 3 << false;
        QTest::newRow("a count that is unknown")
            << "UPDATE 变更计数 SET 行数 = NULL, 次数 = 次数 + 1 WHERE 表 = '人员';" << 3 << false;
        QTest::newRow("rows added under a trigger that keeps no count")
            << "DROP TRIGGER 记下插入 ON 人员; CREATE TRIGGER 记下插入 AFTER INSERT ON 人员 "
               "FOR EACH STATEMENT EXECUTE FUNCTION 记下变更(); "
               "INSERT INTO 人员 (编号) VALUES ('C1');"
            << 4 << false;
    }
    void theKeptRowCountFollowsEveryWrite() {
        QFETCH(QString, sql);
        QFETCH(int, count);
        QFETCH(bool, kept);
        fixture::AddPeople(path_, {{"A1", "甲"}, {"A2", "乙"}, {"A3", "丙"}});
        auto t = OpenPeople();
        QCOMPARE(t->RecordCount(), 3);
        fixture::Exec(path_, sql);
        t->Refresh();
        QCOMPARE(t->RecordCount(), count);
        t->Append();
        t->FieldByName(kJobNo).SetAsString(QStringLiteral("D1"));
        t->Post();
        QCOMPARE(t->RecordCount(), count + 1);
        auto other = OpenPeople(QStringLiteral("Table2"));
        QCOMPARE(other->RecordCount(), count + 1);
        other->Last();
        QCOMPARE(other->FieldByName(kJobNo).AsString(), QStringLiteral("D1"));
        const QString exact =
            fixture::Column(
                path_,
                QStringLiteral(
                    "SELECT coalesce(行数 = (SELECT count(*) FROM 人员), false) FROM 变更计数 "
                    "WHERE 表 = '人员'"))
                .value(0);
        QCOMPARE(exact == QLatin1String("1"), kept); // a flag reads as 1 or 0
    }

    // The server checks the widths too, in GB18030 bytes, for any other program.
    void theServerChecksWidthsInGb18030Bytes() {
        PGconn *conn = fixture::server::ConnectTo(dir_->path());
        PGresult *fits = PQexec(conn, "INSERT INTO 人员 (编号) VALUES ('中文中文中')");
        QCOMPARE(PQresultStatus(fits), PGRES_COMMAND_OK);
        PQclear(fits);
        PGresult *over = PQexec(conn, "INSERT INTO 人员 (编号) VALUES ('中文中文中a')");
        QCOMPARE(QByteArray(PQresultErrorField(over, PG_DIAG_SQLSTATE)), QByteArray("23514"));
        PQclear(over);
        PQfinish(conn);
    }

    // Text outside GBK, cut by the program to the width in GB18030 bytes, is stored by
    // the server's own width check too: both count the same bytes, so a typed value is
    // never refused after the program fitted it.
    void textOutsideGbkPassesTheServersWidthCheck_data() {
        QTest::addColumn<QString>("character");
        QTest::newRow("CJK extension B") << QString::fromUcs4(U"\U00020000");
        QTest::newRow("emoji") << QString::fromUcs4(U"\U0001F600");
        QTest::newRow("Thai") << QString::fromUcs4(U"\u0E01");
        QTest::newRow("C1 control range") << QString::fromUcs4(U"\u0080");
        // The pair the server's converter maps the other way round.
        QTest::newRow("m with acute") << QString::fromUcs4(U"\u1E3F");
        QTest::newRow("private use, its counterpart") << QString::fromUcs4(U"\uE7C7");
        QTest::newRow("vertical comma") << QString::fromUcs4(U"\uFE10");
        QTest::newRow("private use, mapped to GBK") << QString::fromUcs4(U"\uE5E5");
        QTest::newRow("private use, user-defined area") << QString::fromUcs4(U"\uE000");
        QTest::newRow("last plane") << QString::fromUcs4(U"\U0010FFFD");
    }
    void textOutsideGbkPassesTheServersWidthCheck() {
        QFETCH(QString, character);
        auto t = OpenPeople();
        t->Append();
        const QString typed = QStringLiteral("a") + character.repeated(5);
        t->FieldByName(kJobNo).SetAsString(typed);
        const QString kept = t->FieldByName(kJobNo).AsString();
        QVERIFY(!kept.isEmpty() && typed.startsWith(kept));
        t->Post();
        QCOMPARE(fixture::Column(path_, QStringLiteral("SELECT 编号 FROM 人员")),
                 QStringList{kept});
        // A character more than the program kept is over the width on the server as well.
        if (kept.size() < typed.size()) {
            PGconn *conn = fixture::server::ConnectTo(dir_->path());
            const QByteArray over = (kept + character).toUtf8();
            const char *values[] = {over.constData()};
            PGresult *result = PQexecParams(conn, "INSERT INTO 人员 (编号) VALUES ($1)", 1, nullptr,
                                            values, nullptr, nullptr, 0);
            QCOMPARE(QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE)), QByteArray("23514"));
            PQclear(result);
            PQfinish(conn);
        }
    }

    // A role that may only read: the object is read-only, as on a read-only file.
    void aRoleWithoutWriteRightsIsReadOnly() {
        const QString schema = fixture::server::SchemaOf(dir_->path());
        fixture::Exec(path_, QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles "
                                            "WHERE rolname = 'renshi_reader') THEN CREATE ROLE "
                                            "renshi_reader LOGIN; END IF; END $$; "
                                            "GRANT USAGE ON SCHEMA %1 TO renshi_reader; "
                                            "GRANT SELECT ON ALL TABLES IN SCHEMA %1 TO "
                                            "renshi_reader;")
                                 .arg(schema));
        WriteService(
            ServiceText(QStringLiteral("options=-csearch_path=%1\n").arg(schema))
                .replace(QStringLiteral("user=postgres"), QStringLiteral("user=renshi_reader")));
        fixture::AddPeople(path_, {{"A1", "甲"}});
        auto t = OpenPeople();
        QVERIFY(t->ReadOnly());
        QVERIFY(t->Locate(kJobNo, QStringLiteral("a1"), loCaseInsensitive));
        try {
            t->Edit();
            QFAIL("a reading role edited");
        } catch (const EDatabaseError &e) {
            QCOMPARE(e.Message(), QStringLiteral("Table1: 无法修改只读的数据集"));
        }
    }

    // A statement that waits past the service's statement_timeout fails with a message
    // naming the server; the pending edit stays, and a later Post stores it.
    void aTimedOutPostKeepsThePendingEdit() {
        const QString schema = fixture::server::SchemaOf(dir_->path());
        WriteService(ServiceText(
            QStringLiteral("options=-csearch_path=%1 -cstatement_timeout=300\n").arg(schema)));
        fixture::AddPeople(path_, {{"A1", "甲"}});
        auto t = OpenPeople();
        t->Edit();
        t->FieldByName(QStringLiteral("姓名")).SetAsString(QStringLiteral("乙"));
        PGconn *holder = fixture::server::ConnectTo(dir_->path());
        fixture::server::Run(holder, "BEGIN; LOCK TABLE 人员 IN ACCESS EXCLUSIVE MODE");
        try {
            t->Post();
            QFAIL("Post went through a locked table");
        } catch (const EDatabaseError &e) {
            QVERIFY2(e.Message().contains(QStringLiteral("超时")) &&
                         e.Message().contains(fixture::server::Host()),
                     qPrintable(e.Message()));
        }
        QCOMPARE(t->State(), TDataSetState::dsEdit);
        fixture::server::Run(holder, "ROLLBACK");
        PQfinish(holder);
        t->Post();
        QCOMPARE(fixture::Column(path_, QStringLiteral("SELECT 姓名 FROM 人员")),
                 QStringList{"乙"});
    }

    // The server stops mid-session: one message naming it, the pending edit kept; once it
    // is back, the next operation connects again and the edit is stored.
    void theServerStopsAndComesBack() {
        if (qEnvironmentVariableIsEmpty("RENSHI_TEST_PGSTOP"))
            QSKIP("no command to stop the test cluster (RENSHI_TEST_PGSTOP)");
        fixture::AddPeople(path_, {{"A1", "甲"}});
        auto t = OpenPeople();
        t->Edit();
        t->FieldByName(QStringLiteral("姓名")).SetAsString(QStringLiteral("乙"));
        QVERIFY(RunShell("RENSHI_TEST_PGSTOP"));
        QString message;
        try {
            t->Post();
        } catch (const EDatabaseError &e) {
            message = e.Message();
        }
        const bool started = RunShell("RENSHI_TEST_PGSTART");
        QVERIFY(started);
        QVERIFY2(message.contains(QStringLiteral("连接")) &&
                     message.contains(fixture::server::Host()),
                 qPrintable(message));
        QCOMPARE(t->State(), TDataSetState::dsEdit);
        QCOMPARE(t->FieldByName(QStringLiteral("姓名")).AsString(), QStringLiteral("乙"));
        t->Post();
        QCOMPARE(fixture::Column(path_, QStringLiteral("SELECT 姓名 FROM 人员")),
                 QStringList{"乙"});
        // A restart while nothing is being written goes unnoticed: the next lookup
        // connects again by itself, and so does a closed object's kept connection.
        auto other = OpenPeople(QStringLiteral("Table2"));
        other->Close();
        QVERIFY(RunShell("RENSHI_TEST_PGSTOP"));
        QVERIFY(RunShell("RENSHI_TEST_PGSTART"));
        QVERIFY(t->Locate(kJobNo, QStringLiteral("a1"), loCaseInsensitive));
        other->Open();
        QCOMPARE(other->FieldByName(QStringLiteral("姓名")).AsString(), QStringLiteral("乙"));
    }
};

QTEST_GUILESS_MAIN(ServerStore)
#include "test_server_store.moc"
