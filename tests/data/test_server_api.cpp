// The server as server-init makes it, attacked from a workstation's role over libpq: the
// role may call the granted functions and do nothing else, and the functions refuse a
// request without this connection's live session, a write without the operator's right,
// and never hand out a password hash. Also sign-in's answers, and the upgrade of a server
// that an earlier server-init made. Runs on the test cluster only (RENSHI_TEST_PG*); the
// roles and schemas are this program's own and dropped at the end.

#include "ClusterConnection.h"
#include "Exceptions.h"
#include "Password.h"
#include "ServerTables.h"
#include "SqlText.h"
#include "postgres/ServerSchema.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <latch>
#include <libpq-fe.h>
#include <optional>
#include <sodium.h>
#include <thread>

namespace {

using cluster::Answer;
using cluster::Connection;
using cluster::Unique;

const QString kRight = QStringLiteral("Richtig-7");
// Well-formed and within the bounds a stored hash may have, but not the program's own
// parameters: the costliest a caller could choose, and a cheaper one.
const QByteArray kCostlyHash = "$argon2id$v=19$m=1048576,t=10,p=1$c2FsdHNhbHRzYWx0c2FsdA$"
                               "aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g";
const QByteArray kCheapHash = "$argon2id$v=19$m=65536,t=1,p=1$c2FsdHNhbHRzYWx0c2FsdA$"
                              "aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g";

// A hash the program's own bounds refuse: 8 MiB, below the interactive limits.
QString WeakHash(const QByteArray &password) {
    char hash[crypto_pwhash_STRBYTES];
    if (sodium_init() < 0 ||
        crypto_pwhash_str(hash, password.constData(), password.size(), 3, 8 * 1024 * 1024) != 0)
        qFatal("cannot hash");
    return QString::fromLatin1(hash);
}

} // namespace

class ServerApi : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    const QString desk_ = Unique("api_desk");
    const QString owner_ = Unique("api_owner");
    const QString schema_ = Unique("api");
    QStringList schemas_; // made here, dropped at the end
    std::unique_ptr<Connection> admin_;

    QString ServiceFile(const QString &schema) {
        schemas_ << schema << schema + QStringLiteral("_api");
        return cluster::WriteServiceFile(dir_.filePath(schema + QStringLiteral(".conf")), schema);
    }

    QByteArray Filled(QByteArray sql, const QString &schema) const {
        sql.replace("{API}", QuotedIdentifier(schema + QStringLiteral("_api")));
        sql.replace("{S}", QuotedIdentifier(schema));
        return sql;
    }
    QByteArray Filled(const QByteArray &sql) const { return Filled(sql, schema_); }

    void AddOperator(const QString &schema, const QString &number,
                     const std::optional<QString> &hash, const QString &name,
                     const QString &level) {
        admin_->Must(Filled("INSERT INTO {S}.\"人员\" (\"编号\", \"口令\", \"姓名\", \"密级编号\", "
                            "\"密级名称\") VALUES ($1, $2, $3, $4, '')",
                            schema),
                     {number.toUtf8(), hash ? std::optional(hash->toUtf8()) : std::nullopt,
                      name.toUtf8(), level.toUtf8()});
    }

    // Signs in on `connection`; the token as hex, or the status when sign-in refused.
    static QByteArray SignIn(Connection &connection, const QByteArray &api, const QString &number,
                             const QString &password) {
        const Answer answer =
            connection.Must("SELECT status, encode(token, 'hex') FROM " + api + ".sign_in($1, $2)",
                            {number.toUtf8(), password.toUtf8()});
        return answer.row.value(0) == QLatin1String("signed_in") ? answer.row.value(1).toLatin1()
                                                                 : answer.row.value(0).toLatin1();
    }
    QByteArray SignIn(Connection &connection, const QString &number, const QString &password) {
        return SignIn(connection, QuotedIdentifier(schema_ + QStringLiteral("_api")), number,
                      password);
    }

    void Drop() { cluster::DropAll(*admin_, schemas_, {owner_, desk_, Unique("api_other_owner")}); }

private slots:
    void initTestCase() {
        cluster::SkipWithoutCluster();
        admin_ = std::make_unique<Connection>(QStringLiteral("postgres"));
        admin_->Must("CREATE ROLE " + QuotedIdentifier(desk_) + " LOGIN");
        ServerTables(ServiceFile(schema_)).Create(desk_, owner_);
        admin_->Must(
            Filled("INSERT INTO {S}.\"身份\" (\"编号\", \"名称\") VALUES ('A1', '管理员'), "
                   "('B1', '职员'), ('M1', '维护')"));
        // M1 may maintain only while a test gives it the right.
        admin_->Must(Filled("INSERT INTO {S}.\"权限\" (\"权限编号\", \"系统维护\") VALUES "
                            "('a1', true), ('B1', false), ('A1', false), ('M1', false)"));
        AddOperator(schema_, "Boss", HashPassword(QStringLiteral("pässwort")), "老板", "A1");
        AddOperator(schema_, "Clerk", QString(), "职员甲", "B1");
        AddOperator(schema_, "nul", std::nullopt, "无口令", "B1");
        AddOperator(schema_, "dup", HashPassword(QStringLiteral("eins")), "甲", "B1");
        AddOperator(schema_, "DUP", HashPassword(QStringLiteral("zwei")), "乙", "B1");
        AddOperator(schema_, "weak", WeakHash("schwach"), "弱", "B1");
        AddOperator(schema_, "plain", QStringLiteral("geheim"), "明文", "B1");
        AddOperator(schema_, "limit", HashPassword(kRight), "限", "B1");
        AddOperator(schema_, "racer", HashPassword(kRight), "赛", "B1");
        AddOperator(schema_, "changer", HashPassword(kRight), "改", "B1");
        AddOperator(schema_, "keeper", HashPassword(kRight), "守", "M1");
        AddOperator(schema_, "forced", HashPassword(kRight), "须改", "B1");
        admin_->Must(
            Filled("UPDATE {S}.\"人员\" SET \"须改口令\" = true WHERE \"编号\" = 'forced'"));
        AddOperator(schema_, "capped", HashPassword(kRight), "限会话", "B1");
    }
    void cleanupTestCase() {
        if (admin_)
            Drop();
    }

    // Every attempt of a workstation's role outside the functions, and every function
    // call without the session or the right it needs, is refused with its SQLSTATE.
    void attacksAreRefused_data() {
        QTest::addColumn<QString>("session");
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<QByteArray>("state");

        QTest::newRow("read the hashes")
            << "" << QByteArray("SELECT \"口令\" FROM {S}.\"人员\"") << QByteArray("42501");
        const QList<std::pair<const char *, const char *>> tables = {
            {"人员", "\"口令\" = ''"},       {"身份", "\"名称\" = ''"},
            {"权限", "\"系统维护\" = true"}, {"变更计数", "\"次数\" = 0"},
            {"会话", "\"结束\" = NULL"},     {"设置", "\"值\" = 'false'"},
            {"日志", "\"内容\" = ''"}};
        for (const auto &[table, setting] : tables) {
            const QByteArray t = "{S}.\"" + QByteArray(table) + '"';
            QTest::addRow("select %s", table) << ""
                                              << "SELECT * FROM " + t << QByteArray("42501");
            QTest::addRow("insert into %s", table)
                << ""
                << "INSERT INTO " + t + " DEFAULT VALUES" << QByteArray("42501");
            QTest::addRow("update %s", table)
                << ""
                << "UPDATE " + t + " SET " + setting << QByteArray("42501");
            QTest::addRow("delete from %s", table) << ""
                                                   << "DELETE FROM " + t << QByteArray("42501");
            QTest::addRow("truncate %s", table) << ""
                                                << "TRUNCATE " + t << QByteArray("42501");
        }
        for (const char *function : {"\"核对口令\"('', '')",
                                     "\"新令牌\"()",
                                     "\"查会话\"(NULL, '人员', false)",
                                     "\"查表\"('x', '人员')",
                                     "\"查列\"(NULL, '口令')",
                                     "\"值列\"(NULL)",
                                     "\"记下变更\"()",
                                     "\"连接会话\"('\\x00', 'add')",
                                     "\"查找句\"('x', '人员', '编号', 'exact')",
                                     "\"找行\"('x', '人员', '编号', 'exact', 'x')",
                                     "\"登录\"('Boss', 'pässwort', '')",
                                     "\"记失败\"(1)",
                                     "\"限制\"('0', NULL)",
                                     "\"印记\"('')",
                                     "\"散列合式\"('')",
                                     "\"取走最后维护\"(1, true, NULL)",
                                     "\"工号行\"('Boss')",
                                     "\"可维护\"('A1')",
                                     "\"截断\"('x', 1)",
                                     "\"时刻文\"(now())",
                                     "\"标志文\"('true')",
                                     "\"权限变更文\"(NULL, NULL)",
                                     "\"字段对文\"('{}', '{}')"})
            QTest::addRow("call %s", function)
                << ""
                << "SELECT {S}." + QByteArray(function) << QByteArray("42501");
        // The journal's helpers sit beside the granted functions, granted to nobody.
        for (const char *function :
             {"\"有日志\"()", "\"记日志\"('', '', 'Boss', '退出登录', 'Boss', '', false)",
              "\"记会话日志\"(NULL, '退出登录', NULL, '', false)",
              "\"登录并记\"('Boss', 'pässwort', '', '')", "\"记行变更\"(NULL, '权限', NULL, '{}')",
              "\"日志条件\"('', '', NULL, NULL, NULL, NULL)"})
            QTest::addRow("call %s", function)
                << ""
                << "SELECT {API}." + QByteArray(function) << QByteArray("42501");
        QTest::newRow("become the owner")
            << "" << QByteArray("SET ROLE {OWNER}") << QByteArray("42501");
        for (const char *schema : {"public", "{S}", "{API}"}) {
            QTest::addRow("create a table in %s", schema)
                << ""
                << "CREATE TABLE " + QByteArray(schema) + ".x (a int)" << QByteArray("42501");
            QTest::addRow("create a function in %s", schema)
                << ""
                << "CREATE FUNCTION " + QByteArray(schema) +
                       ".sign_in(text) RETURNS int LANGUAGE sql AS 'SELECT 1'"
                << QByteArray("42501");
        }
        QTest::newRow("create a temporary table")
            << "" << QByteArray("CREATE TEMP TABLE x (a int)") << QByteArray("42501");
        QTest::newRow("create a schema")
            << "" << QByteArray("CREATE SCHEMA x") << QByteArray("42501");

        // The write functions, each on a table only maintenance may write.
        const QList<std::pair<const char *, QByteArray>> writes = {
            {"insert_row",
             "SELECT {API}.insert_row(decode($1, 'hex'), '身份', ARRAY['编号'], ARRAY['Z9'])"},
            {"update_row", "SELECT {API}.update_row(decode($1, 'hex'), '权限', 3, "
                           "ARRAY['系统维护'], ARRAY['true'])"},
            {"delete_row", "SELECT {API}.delete_row(decode($1, 'hex'), '人员', 1)"},
            {"lock_for_write", "SELECT {API}.lock_for_write(decode($1, 'hex'), '权限')"},
        };
        // The account functions: the own password on any session, 工号管理's with maintenance.
        const QList<std::pair<const char *, QByteArray>> own = {
            {"check_password", "SELECT * FROM {API}.check_password(decode($1, 'hex'), 'x')"},
            {"change_password", "SELECT * FROM {API}.change_password(decode($1, 'hex'), '', "
                                "'" +
                                    HashPassword(QStringLiteral("neu")).toUtf8() + "')"},
        };
        const QByteArray goodHash = HashPassword(QStringLiteral("einmal")).toUtf8();
        const QList<std::pair<const char *, QByteArray>> managing = {
            {"add_operator", "SELECT {API}.add_operator(decode($1, 'hex'), 'neu', '新', 'A1', "
                             "'', '" +
                                 goodHash + "')"},
            {"update_operator",
             "SELECT {API}.update_operator(decode($1, 'hex'), 'Clerk', '甲', 'A1', '')"},
            {"reset_password",
             "SELECT {API}.reset_password(decode($1, 'hex'), 'Boss', '" + goodHash + "')"},
            {"unlock_operator", "SELECT {API}.unlock_operator(decode($1, 'hex'), 'Boss')"},
            {"delete_operator", "SELECT {API}.delete_operator(decode($1, 'hex'), 'Boss')"},
        };
        for (const char *session :
             {"no token", "short token", "expired", "ended", "copied", "reused process"}) {
            for (const auto &[name, sql] : writes)
                QTest::addRow("%s, %s", name, session) << session << sql << QByteArray("RS001");
            for (const auto &[name, sql] : own)
                QTest::addRow("%s, %s", name, session) << session << sql << QByteArray("RS001");
            for (const auto &[name, sql] : managing)
                QTest::addRow("%s, %s", name, session) << session << sql << QByteArray("RS001");
            QTest::addRow("read_rows, %s", session)
                << session
                << QByteArray("SELECT * FROM {API}.read_rows(decode($1, 'hex'), '身份', 1, 9)")
                << QByteArray("RS001");
            QTest::addRow("journal_count, %s", session)
                << session
                << QByteArray(
                       "SELECT * FROM {API}.journal_count(decode($1, 'hex'), '', '', NULL, NULL)")
                << QByteArray("RS001");
            QTest::addRow("journal_rows, %s", session)
                << session
                << QByteArray("SELECT * FROM {API}.journal_rows(decode($1, 'hex'), '', '', NULL, "
                              "NULL, NULL, NULL, 0, 9, false)")
                << QByteArray("RS001");
        }
        for (const auto &[name, sql] : writes)
            QTest::addRow("%s without maintenance", name) << "clerk" << sql << QByteArray("RS002");
        for (const auto &[name, sql] : managing)
            QTest::addRow("%s without maintenance", name) << "clerk" << sql << QByteArray("RS002");
        // Reading the journal needs maintenance, as writing the tables does.
        QTest::newRow("journal_count without maintenance")
            << "clerk"
            << QByteArray(
                   "SELECT * FROM {API}.journal_count(decode($1, 'hex'), '', '', NULL, NULL)")
            << QByteArray("RS002");
        QTest::newRow("journal_rows without maintenance")
            << "clerk"
            << QByteArray("SELECT * FROM {API}.journal_rows(decode($1, 'hex'), 'Boss', '', NULL, "
                          "NULL, NULL, NULL, 0, 9, false)")
            << QByteArray("RS002");
        QTest::newRow("journal_rows by maintenance")
            << "boss"
            << QByteArray("SELECT * FROM {API}.journal_rows(decode($1, 'hex'), '', '', NULL, "
                          "NULL, NULL, NULL, 0, 9, false)")
            << QByteArray();
        // The generic functions never reach the journal, not even for maintenance.
        const QList<std::pair<const char *, QByteArray>> generic = {
            {"read_rows", "SELECT * FROM {API}.read_rows(decode($1, 'hex'), '日志', 1, 99)"},
            {"read_row", "SELECT * FROM {API}.read_row(decode($1, 'hex'), '日志', NULL, 1)"},
            {"locate_row", "SELECT * FROM {API}.locate_row(decode($1, 'hex'), '日志', '事件', "
                           "'登录成功', 'exact')"},
            {"table_bounds", "SELECT * FROM {API}.table_bounds(decode($1, 'hex'), '日志')"},
            {"insert_row", "SELECT {API}.insert_row(decode($1, 'hex'), '日志', ARRAY['事件'], "
                           "ARRAY['登录成功'])"},
            {"update_row", "SELECT {API}.update_row(decode($1, 'hex'), '日志', 1, ARRAY['内容'], "
                           "ARRAY['x'])"},
            {"delete_row", "SELECT {API}.delete_row(decode($1, 'hex'), '日志', 1)"},
            {"lock_for_write", "SELECT {API}.lock_for_write(decode($1, 'hex'), '日志')"},
        };
        for (const auto &[name, sql] : generic)
            QTest::addRow("%s of the journal", name) << "boss" << sql << QByteArray("RS003");
        // A value the password check would not take is never stored.
        for (const auto &[name, hash] :
             {std::pair("text", QByteArray("geheim")), std::pair("empty", QByteArray("")),
              std::pair("below the bounds", WeakHash("schwach").toUtf8()),
              std::pair("with a line after it", goodHash + "\nx"),
              std::pair("costlier than the program's", kCostlyHash),
              std::pair("cheaper than the program's", kCheapHash)}) {
            QTest::addRow("add_operator, a hash that is %s", name)
                << "boss"
                << "SELECT {API}.add_operator(decode($1, 'hex'), 'neu', '新', 'B1', '', '" + hash +
                       "')"
                << QByteArray("RS003");
            QTest::addRow("reset_password, a hash that is %s", name)
                << "boss"
                << "SELECT {API}.reset_password(decode($1, 'hex'), 'Clerk', '" + hash + "')"
                << QByteArray("RS003");
            QTest::addRow("change_password, a hash that is %s", name)
                << "clerk"
                << "SELECT * FROM {API}.change_password(decode($1, 'hex'), '', '" + hash + "')"
                << QByteArray("RS003");
        }
        QTest::newRow("add_operator, a number that exists in other case")
            << "boss"
            << "SELECT {API}.add_operator(decode($1, 'hex'), 'bOSS', '新', 'B1', '', '" + goodHash +
                   "')"
            << QByteArray("RS004");
        QTest::newRow("read without maintenance")
            << "clerk"
            << QByteArray("SELECT count(*) FROM {API}.read_rows(decode($1, 'hex'), '人员', 1, 99)")
            << QByteArray();
        QTest::newRow("write by maintenance")
            << "boss"
            << QByteArray("SELECT {API}.update_row(decode($1, 'hex'), '身份', 1, ARRAY['名称'], "
                          "ARRAY['管理员'])")
            << QByteArray();
        for (const char *table : {"变更计数", "会话", "设置", "pg_class", "没有这张表"})
            QTest::addRow("read %s", table)
                << "boss"
                << "SELECT * FROM {API}.read_rows(decode($1, 'hex'), '" + QByteArray(table) +
                       "', 1, 99)"
                << QByteArray("RS003");
        for (const char *function : {"find_row", "locate_row"})
            QTest::addRow("%s by the hash", function)
                << "boss"
                << "SELECT * FROM {API}." + QByteArray(function) +
                       "(decode($1, 'hex'), '人员', '口令', '', 'empty')"
                << QByteArray("RS003");
        QTest::newRow("locate_row by a column that is none")
            << "boss"
            << QByteArray("SELECT * FROM {API}.locate_row(decode($1, 'hex'), '人员', "
                          "'编号\" = '''' OR true OR \"编号', 'x', 'exact')")
            << QByteArray("RS003");
        QTest::newRow("locate_row in a way that is none")
            << "boss"
            << QByteArray("SELECT * FROM {API}.locate_row(decode($1, 'hex'), '人员', '编号', "
                          "'x', 'exact'' OR true OR ''')")
            << QByteArray("RS003");
        QTest::newRow("a column that is none")
            << "boss"
            << QByteArray("SELECT {API}.update_row(decode($1, 'hex'), '身份', 1, "
                          "ARRAY['名称\" = NULL, \"编号'], ARRAY['x'])")
            << QByteArray("RS003");
    }
    void attacksAreRefused() {
        QFETCH(QString, session);
        QFETCH(QByteArray, sql);
        QFETCH(QByteArray, state);
        Connection desk(desk_);
        std::optional<QByteArray> token;
        if (session == QLatin1String("short token")) {
            token = QByteArray(32, 'a'); // 16 bytes
        } else if (session == QLatin1String("copied")) {
            Connection other(desk_);
            token = SignIn(other, "Boss", "pässwort");
        } else if (session == QLatin1String("reused process")) {
            // Signed in by a backend since gone, whose process number this one has now.
            Connection other(desk_);
            token = SignIn(other, "Boss", "pässwort");
            const QByteArray pid = desk.Must("SELECT pg_backend_pid()").row.value(0).toUtf8();
            admin_->Must(Filled("UPDATE {S}.\"会话\" SET \"进程\" = $2::integer WHERE "
                                "\"令牌摘要\" = sha256(decode($1, 'hex'))"),
                         {token, pid});
        } else if (session == QLatin1String("clerk")) {
            token = SignIn(desk, "clerk", "");
        } else if (!session.isEmpty() && session != QLatin1String("no token")) {
            token = SignIn(desk, "Boss", "pässwort");
            if (session == QLatin1String("expired"))
                admin_->Must(Filled("UPDATE {S}.\"会话\" SET \"开始\" = now() - interval "
                                    "'10 hours 1 second' WHERE \"令牌摘要\" = "
                                    "sha256(decode($1, 'hex'))"),
                             {token});
            if (session == QLatin1String("ended"))
                desk.Must(Filled("SELECT {API}.sign_out(decode($1, 'hex'))"), {token});
        }
        sql = Filled(sql);
        sql.replace("{OWNER}", QuotedIdentifier(owner_));
        const Answer answer =
            desk.Exec(sql, sql.contains("$1") ? QList<std::optional<QByteArray>>{token}
                                              : QList<std::optional<QByteArray>>{});
        QVERIFY2(answer.state == state, qPrintable(answer.state + ' ' + answer.message));
    }

    // Calls whose checks a desk's own transaction must not pin: each step runs in order on
    // one desk signed in as `session` (an admin's step marked "admin:"), all but the last
    // succeed, the last answers `state`, and its message never shows `unseen`. {ROW:x} is
    // the row number of the operator x, {RIGHT:x} that of the permission row x.
    void checksHoldAgainstTheCaller_data() {
        QTest::addColumn<QString>("session");
        QTest::addColumn<QByteArrayList>("steps");
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<QByteArray>("unseen");

        const QByteArray read =
            "SELECT count(*) FROM {API}.read_rows(decode($1, 'hex'), '身份', 1, 99)";
        for (const char *level : {"REPEATABLE READ", "SERIALIZABLE"})
            QTest::addRow("a read inside %s", level)
                << "keeper" << QByteArrayList{"BEGIN ISOLATION LEVEL " + QByteArray(level), read}
                << QByteArray("RS006") << QByteArray();
        QTest::newRow("a write inside repeatable read after the right went")
            << "keeper"
            << QByteArrayList{"BEGIN ISOLATION LEVEL REPEATABLE READ",
                              "admin:UPDATE {S}.\"权限\" SET \"系统维护\" = false "
                              "WHERE \"权限编号\" = 'M1'",
                              "SELECT {API}.unlock_operator(decode($1, 'hex'), 'Clerk')"}
            << QByteArray("RS006") << QByteArray();
        QTest::newRow("a session that expires inside a transaction")
            << "keeper"
            << QByteArrayList{"BEGIN", read,
                              "admin:UPDATE {S}.\"会话\" SET \"开始\" = clock_timestamp() - "
                              "interval '10 hours' + interval '0.5 second' WHERE \"结束\" IS NULL "
                              "AND \"人员行号\" = {ROW:keeper}",
                              "SELECT pg_sleep(1)", read}
            << QByteArray("RS001") << QByteArray();
        QTest::newRow("a read before the forced change")
            << "forced" << QByteArrayList{read} << QByteArray("RS007") << QByteArray();
        QTest::newRow("the forced change's own check")
            << "forced"
            << QByteArrayList{"SELECT status FROM {API}.check_password(decode($1, 'hex'), 'x')"}
            << QByteArray() << QByteArray();
        QTest::newRow("a name too long for the column")
            << "keeper"
            << QByteArrayList{"SELECT {API}.update_operator(decode($1, 'hex'), 'Boss', "
                              "repeat('名', 15), 'A1', '')"}
            << QByteArray("RS004") << QByteArray("argon2id");
        QTest::newRow("a name too long through the generic write")
            << "keeper"
            << QByteArrayList{"SELECT {API}.update_row(decode($1, 'hex'), '人员', {ROW:Boss}, "
                              "ARRAY['姓名'], ARRAY[repeat('名', 15)])"}
            << QByteArray("23514") << QByteArray("argon2id");
        QTest::newRow("the own row deleted through the generic write")
            << "keeper"
            << QByteArrayList{"SELECT {API}.delete_row(decode($1, 'hex'), '人员', {ROW:keeper})"}
            << QByteArray("RS004") << QByteArray();
        const QByteArray unflag = "SELECT {API}.update_row(decode($1, 'hex'), '权限', %1, "
                                  "ARRAY['系统维护'], ARRAY['false'])";
        QTest::newRow("the last right to maintain taken through the generic write")
            << "keeper"
            << QByteArrayList{"BEGIN", QByteArray(unflag).replace("%1", "{RIGHT:a1}"),
                              QByteArray(unflag).replace("%1", "{RIGHT:M1}")}
            << QByteArray("RS004") << QByteArray();
        QTest::newRow("the last maintainer's identity changed through the generic write")
            << "keeper"
            << QByteArrayList{"BEGIN", QByteArray(unflag).replace("%1", "{RIGHT:a1}"),
                              "SELECT {API}.update_row(decode($1, 'hex'), '人员', {ROW:keeper}, "
                              "ARRAY['密级编号'], ARRAY['B1'])"}
            << QByteArray("RS004") << QByteArray();
        QTest::newRow("a costly hash written through the generic write")
            << "keeper"
            << QByteArrayList{"SELECT {API}.update_row(decode($1, 'hex'), '人员', {ROW:Clerk}, "
                              "ARRAY['口令'], ARRAY['" +
                              kCostlyHash + "'])"}
            << QByteArray("RS003") << QByteArray();
    }
    void checksHoldAgainstTheCaller() {
        QFETCH(QString, session);
        QFETCH(QByteArrayList, steps);
        QFETCH(QByteArray, state);
        QFETCH(QByteArray, unseen);
        admin_->Must(Filled("UPDATE {S}.\"权限\" SET \"系统维护\" = true "
                            "WHERE \"权限编号\" IN ('a1', 'M1')"));
        const auto restore = qScopeGuard([this] {
            admin_->Must(Filled("UPDATE {S}.\"权限\" SET \"系统维护\" = false "
                                "WHERE \"权限编号\" = 'M1'"));
        });
        Connection desk(desk_);
        const QByteArray token = SignIn(desk, session, kRight);
        QCOMPARE(token.size(), 64);
        for (qsizetype i = 0; i < steps.size(); ++i) {
            QByteArray sql = Filled(steps[i]);
            static const QRegularExpression marks(QStringLiteral("\\{(ROW|RIGHT):(\\w+)\\}"));
            for (const auto &mark : marks.globalMatch(QString::fromUtf8(sql))) {
                const bool row = mark.captured(1) == QLatin1String("ROW");
                const QByteArray number =
                    admin_
                        ->Must(Filled(row ? "SELECT \"行号\" FROM {S}.\"人员\" WHERE \"编号\" = $1"
                                          : "SELECT \"行号\" FROM {S}.\"权限\" WHERE "
                                            "\"权限编号\" = $1"),
                               {mark.captured(2).toUtf8()})
                        .row.value(0)
                        .toUtf8();
                sql.replace(mark.captured().toUtf8(), number);
            }
            const bool byAdmin = sql.startsWith("admin:");
            if (byAdmin)
                sql = sql.mid(6);
            const QList<std::optional<QByteArray>> parameters =
                sql.contains("$1") ? QList<std::optional<QByteArray>>{token}
                                   : QList<std::optional<QByteArray>>{};
            const Answer answer =
                byAdmin ? admin_->Exec(sql, parameters) : desk.Exec(sql, parameters);
            const QByteArray expected = i + 1 == steps.size() ? state : QByteArray();
            QVERIFY2(answer.state == expected,
                     qPrintable(QStringLiteral("step %1: %2 %3")
                                    .arg(i + 1)
                                    .arg(QString::fromLatin1(answer.state), answer.message)));
            if (!unseen.isEmpty())
                QVERIFY2(!answer.message.contains(QString::fromUtf8(unseen)),
                         qPrintable(answer.message));
        }
    }

    // No desk ends another's session or backend, and an operator holds at most 8 sessions:
    // a ninth sign-in ends the oldest.
    void desksCannotEndOthers() {
        Connection desk(desk_), other(desk_);
        const QByteArray othersToken = SignIn(other, "keeper", kRight);
        QCOMPARE(desk.Exec(Filled("SELECT {API}.sign_out(decode($1, 'hex'))"), {othersToken}).state,
                 QByteArray());
        const QByteArray read =
            Filled("SELECT count(*) FROM {API}.read_rows(decode($1, 'hex'), '身份', 1, 99)");
        QCOMPARE(other.Exec(read, {othersToken}).state, QByteArray());
        const QByteArray pid = other.Must("SELECT pg_backend_pid()").row.value(0).toUtf8();
        for (const char *signal : {"pg_terminate_backend", "pg_cancel_backend"})
            QCOMPARE(desk.Exec("SELECT " + QByteArray(signal) + "($1::integer)", {pid}).state,
                     QByteArray("42501"));

        std::vector<std::unique_ptr<Connection>> desks;
        QByteArrayList tokens;
        for (int i = 0; i < 9; ++i) {
            desks.push_back(std::make_unique<Connection>(desk_));
            tokens << SignIn(*desks.back(), "capped", kRight);
        }
        QCOMPARE(desks.front()->Exec(read, {tokens.front()}).state, QByteArray("RS001"));
        for (int i = 1; i < 9; ++i)
            QCOMPARE(desks[i]->Exec(read, {tokens[i]}).state, QByteArray());
    }

    // A workstation's own login role: a member of the role the functions are granted to,
    // signing in and reading as that role does; refused when it exists already.
    void deskRolesAreMembers() {
        const QString role = Unique("api_desk_own");
        ServerTables server(cluster::WriteServiceFile(dir_.filePath("own-desk.conf"), schema_));
        QCOMPARE(server.AddDesk(role, QByteArray("Pass'wort\\")), desk_);
        const auto drop = qScopeGuard([&] { admin_->Must("DROP ROLE " + QuotedIdentifier(role)); });
        QCOMPARE(admin_
                     ->Must("SELECT rolcanlogin, pg_has_role($1, $2, 'MEMBER'), "
                            "rolpassword LIKE 'SCRAM-SHA-256$%' FROM pg_authid WHERE rolname = $1",
                            {role.toUtf8(), desk_.toUtf8()})
                     .row,
                 (QStringList{"t", "t", "t"}));
        Connection own(role);
        const QByteArray token = SignIn(own, "keeper", kRight);
        QCOMPARE(token.size(), 64);
        QCOMPARE(own.Exec(Filled("SELECT count(*) FROM {API}.read_rows(decode($1, 'hex'), "
                                 "'身份', 1, 99)"),
                          {token})
                     .state,
                 QByteArray());
        QCOMPARE(own.Exec(Filled("SELECT count(*) FROM {S}.\"人员\"")).state, QByteArray("42501"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, server.AddDesk(role, std::nullopt));
    }

    // What a caller typed is kept in the journal with its control characters escaped.
    void journalEscapesControlCharacters() {
        Connection desk(desk_);
        desk.Must(
            Filled("SELECT status FROM {API}.sign_in_as($1, 'x', $2, $3)"),
            {QByteArray("nie\r\n\x1b[2J\tda"), QByteArray("ws\x1b]0;x\x07"), QByteArray("user\n")});
        const Answer row = admin_->Must(
            Filled("SELECT \"操作员\", \"工作站\", \"系统用户\", \"对象\" FROM {S}.\"日志\" "
                   "ORDER BY \"行号\" DESC LIMIT 1"));
        QCOMPARE(row.row, (QStringList{"nie\\x0D\\x0A\\x1B[2J\\x09da", "ws\\x1B]0;x\\x07",
                                       "user\\x0A", "nie\\x0D\\x0A\\x1B[2J\\x09da"}));
    }

    // Every function runs as its owner only with the catalog on its path; the few without
    // a path of their own (their callers' queries take them in, or they run no SQL) run as
    // their caller, and only the owner may call them.
    void functionsFixTheirPath() {
        const QByteArray functions =
            "FROM pg_proc p WHERE p.pronamespace IN ('{S}'::regnamespace, '{API}'::regnamespace)";
        QCOMPARE(admin_
                     ->Must(Filled("SELECT count(*) " + functions +
                                   " AND p.prosecdef AND NOT coalesce(p.proconfig @> "
                                   "ARRAY['search_path=pg_catalog, pg_temp'] OR p.proconfig @> "
                                   "ARRAY['search_path=pg_catalog'], false)"))
                     .row.value(0),
                 QStringLiteral("0"));
        QCOMPARE(admin_
                     ->Must(Filled("SELECT string_agg(p.proname || ':' || p.prosecdef || ':' || "
                                   "has_function_privilege($1, p.oid, 'EXECUTE'), ', ' "
                                   "ORDER BY p.proname) " +
                                   functions + " AND p.proconfig IS NULL"),
                            {desk_.toUtf8()})
                     .row.value(0),
                 QStringLiteral("时刻文:false:false, 标志文:false:false, 连接会话:false:false"));
    }

    // Every read function gives the password column as a mark, never the stored value:
    // '*' where a password is set, NULL where it is empty or none, for every row it reads.
    void passwordsReadAsAMark_data() {
        QTest::addColumn<QByteArray>("call");
        QTest::newRow("read_rows") << QByteArray("read_rows(decode($1, 'hex'), '人员', 1, 99)");
        QTest::newRow("read_row itself") << QByteArray("read_row(decode($1, 'hex'), '人员', 1, 0)");
        QTest::newRow("read_row first")
            << QByteArray("read_row(decode($1, 'hex'), '人员', NULL, 1)");
        QTest::newRow("read_row last")
            << QByteArray("read_row(decode($1, 'hex'), '人员', NULL, -1)");
        QTest::newRow("find_row exact")
            << QByteArray("find_row(decode($1, 'hex'), '人员', '编号', 'Boss', 'exact')");
        QTest::newRow("find_row folded")
            << QByteArray("find_row(decode($1, 'hex'), '人员', '编号', 'boss', 'folded')");
        QTest::newRow("find_row, an empty password")
            << QByteArray("find_row(decode($1, 'hex'), '人员', '编号', 'Clerk', 'exact')");
        QTest::newRow("find_row, no password")
            << QByteArray("find_row(decode($1, 'hex'), '人员', '编号', 'nul', 'exact')");
        QTest::newRow("find_row empty")
            << QByteArray("find_row(decode($1, 'hex'), '人员', '密级名称', NULL, 'empty')");
        QTest::newRow("locate_row folded")
            << QByteArray("locate_row(decode($1, 'hex'), '人员', '编号', 'boss', 'folded')");
        QTest::newRow("locate_row, text that is no hash")
            << QByteArray("locate_row(decode($1, 'hex'), '人员', '编号', 'plain', 'exact')");
    }
    void passwordsReadAsAMark() {
        QFETCH(QByteArray, call);
        Connection desk(desk_);
        const QByteArray token = SignIn(desk, "Boss", "pässwort");
        const Answer got = desk.Must(
            Filled("SELECT string_agg(row_number || '=' || coalesce(\"values\"[2], '<null>'), ',' "
                   "ORDER BY row_number), array_agg(row_number)::text, "
                   "min(cardinality(\"values\")) FROM {API}." +
                   call),
            {token});
        const Answer stored = admin_->Must(
            Filled("SELECT string_agg(\"行号\" || '=' || CASE WHEN coalesce(\"口令\", '') <> '' "
                   "THEN '*' ELSE '<null>' END, ',' ORDER BY \"行号\") FROM {S}.\"人员\" "
                   "WHERE \"行号\" = ANY($1::bigint[])"),
            {got.row.value(1).toUtf8()});
        QVERIFY(!got.row.value(0).isEmpty() && got.row.value(0) != QLatin1String("<null>"));
        QCOMPARE(got.row.value(0), stored.row.value(0));
        QCOMPARE(got.row.value(2), QString::number(PersonnelTable().columns.size()));
    }

    // A backend keeps the statement of a lookup it made; the columns an administrator adds
    // or drops meanwhile show in that backend's next lookups all the same.
    void lookupsFollowTheColumns() {
        Connection desk(desk_);
        const QByteArray token = SignIn(desk, "Boss", "pässwort");
        const QByteArray lookup = Filled("SELECT cardinality(\"values\"), \"values\"[3] FROM "
                                         "{API}.locate_row(decode($1, 'hex'), '身份', '编号', "
                                         "'a1', 'folded')");
        QCOMPARE(desk.Must(lookup, {token}).row, (QStringList{"2", "<null>"}));
        admin_->Must(Filled("ALTER TABLE {S}.\"身份\" ADD COLUMN \"备注\" text"));
        admin_->Must(Filled("UPDATE {S}.\"身份\" SET \"备注\" = '新列' WHERE \"编号\" = 'A1'"));
        QCOMPARE(desk.Must(lookup, {token}).row, (QStringList{"3", "新列"}));
        admin_->Must(Filled("ALTER TABLE {S}.\"身份\" DROP COLUMN \"备注\""));
        // The statement kept names the column dropped: at most that one lookup fails, and
        // the next one is made anew.
        desk.Exec(lookup, {token});
        QCOMPARE(desk.Must(lookup, {token}).row, (QStringList{"2", "<null>"}));
    }

    void signInAnswers_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("answer"); // status, name, level number, level name

        const QStringList wrong{"wrong_password", "<null>", "<null>", "<null>"};
        QTest::newRow("no such number")
            << "nobody"
            << "x" << QStringList{"no_such_number", "<null>", "<null>", "<null>"};
        QTest::newRow("program's hash") << "Boss"
                                        << "pässwort" << QStringList{"signed_in", "老板", "A1", ""};
        QTest::newRow("number in other case")
            << "bOSS"
            << "pässwort" << QStringList{"signed_in", "老板", "A1", ""};
        QTest::newRow("wrong password") << "Boss"
                                        << "passwort" << wrong;
        QTest::newRow("password in other case") << "Boss"
                                                << "PÄSSWORT" << wrong;
        QTest::newRow("password with a blank") << "Boss"
                                               << "pässwort " << wrong;
        QTest::newRow("empty account, empty password")
            << "clerk"
            << "" << QStringList{"signed_in", "职员甲", "B1", ""};
        QTest::newRow("empty account, a password") << "clerk"
                                                   << "x" << wrong;
        QTest::newRow("NULL account, empty password")
            << "NUL"
            << "" << QStringList{"signed_in", "无口令", "B1", ""};
        QTest::newRow("first row in table order")
            << "DUP"
            << "eins" << QStringList{"signed_in", "甲", "B1", ""};
        QTest::newRow("second row's password") << "dup"
                                               << "zwei" << wrong;
        QTest::newRow("hash below the bounds") << "weak"
                                               << "schwach" << wrong;
        QTest::newRow("stored text that is no hash") << "plain"
                                                     << "geheim" << wrong;
        QTest::newRow("hash as password") << "plain"
                                          << "" << wrong;
    }
    void signInAnswers() {
        QFETCH(QString, number);
        QFETCH(QString, password);
        QFETCH(QStringList, answer);
        Connection desk(desk_);
        const Answer got =
            desk.Must(Filled("SELECT status, name, level_number, level_name, octet_length(token) "
                             "FROM {API}.sign_in($1, $2)"),
                      {number.toUtf8(), password.toUtf8()});
        QCOMPARE(got.row.mid(0, 4), answer);
        const bool signedIn = answer.first() == QLatin1String("signed_in");
        QCOMPARE(got.row.value(4), signedIn ? QStringLiteral("32") : QStringLiteral("<null>"));
    }

    // The limit on failed sign-ins, kept on the operator's row: the stored count and wait
    // before the attempt, the attempt, and what it answers and leaves stored.
    void signInLimit_data() {
        QTest::addColumn<QString>("failures"); // as stored before
        QTest::addColumn<QString>("wait");     // seconds from now, "" none, or text as stored
        QTest::addColumn<QString>("function");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("secondsLeft"); // -1: none
        QTest::addColumn<int>("failuresAfter");
        QTest::addColumn<int>("waitAfter"); // seconds from now, -1: none

        QTest::newRow("a free failure")
            << "3"
            << ""
            << "sign_in_at" << false << "wrong_password" << -1 << 4 << -1;
        QTest::newRow("the fifth failure starts the wait")
            << "4"
            << ""
            << "sign_in_at" << false << "wrong_password" << -1 << 5 << 30;
        QTest::newRow("the next one doubles it")
            << "5"
            << "-1"
            << "sign_in_at" << false << "wrong_password" << -1 << 6 << 60;
        QTest::newRow("the longest wait")
            << "15"
            << "-1"
            << "sign_in_at" << false << "wrong_password" << -1 << 16 << 900;
        QTest::newRow("waiting: the right password refused unchecked")
            << "5"
            << "20"
            << "sign_in_at" << true << "throttled" << 20 << 5 << 20;
        QTest::newRow("waiting: a wrong one is not counted")
            << "5"
            << "20"
            << "sign_in_at" << false << "throttled" << 20 << 5 << 20;
        QTest::newRow("the wait over") << "5"
                                       << "-1"
                                       << "sign_in_at" << true << "signed_in" << -1 << 0 << -1;
        QTest::newRow("the twentieth failure locks")
            << "19"
            << "-1"
            << "sign_in_at" << false << "wrong_password" << -1 << 20 << 900;
        QTest::newRow("locked: the right password refused")
            << "20"
            << ""
            << "sign_in_at" << true << "locked" << -1 << 20 << -1;
        QTest::newRow("a wait beyond the longest is a clock that is off")
            << "5"
            << "2000"
            << "sign_in_at" << true << "signed_in" << -1 << 0 << -1;
        QTest::newRow("a wait that is no time holds nobody")
            << "5"
            << "bald"
            << "sign_in_at" << true << "signed_in" << -1 << 0 << -1;
        QTest::newRow("an earlier desk waiting is told the password is wrong")
            << "5"
            << "20"
            << "sign_in" << true << "wrong_password" << -1 << 5 << 20;
        QTest::newRow("an earlier desk's failures count too")
            << "4"
            << ""
            << "sign_in" << false << "wrong_password" << -1 << 5 << 30;
    }
    void signInLimit() {
        QFETCH(QString, failures);
        QFETCH(QString, wait);
        QFETCH(QString, function);
        QFETCH(bool, right);
        QFETCH(QString, status);
        QFETCH(int, secondsLeft);
        QFETCH(int, failuresAfter);
        QFETCH(int, waitAfter);
        bool isSeconds = false;
        const int seconds = wait.toInt(&isSeconds);
        admin_->Must(
            Filled("UPDATE {S}.\"人员\" SET \"失败次数\" = $1::integer, \"锁定至\" = "
                   "CASE WHEN $2 = '' THEN NULL WHEN $3 THEN to_char((now() + $2::integer "
                   "* interval '1 second') AT TIME ZONE 'UTC', "
                   "'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"') ELSE $2 END, \"最近工作站\" = NULL "
                   "WHERE \"编号\" = 'limit'"),
            {failures.toUtf8(), wait.toUtf8(), isSeconds ? "true" : "false"});
        Q_UNUSED(seconds);
        Connection desk(desk_);
        const QByteArray password = (right ? kRight : QStringLiteral("falsch")).toUtf8();
        const Answer got =
            function == QLatin1String("sign_in")
                ? desk.Must(Filled("SELECT status, NULL FROM {API}.sign_in('LIMIT', $1)"),
                            {password})
                : desk.Must(Filled("SELECT status, seconds_left, stored_number FROM "
                                   "{API}.sign_in_at('LIMIT', $1, 'desk-7')"),
                            {password});
        QCOMPARE(got.row.value(0), status);
        if (secondsLeft >= 0)
            QVERIFY2(qAbs(got.row.value(1).toInt() - secondsLeft) <= 2,
                     qPrintable(got.row.value(1)));
        else
            QCOMPARE(got.row.value(1), QStringLiteral("<null>"));
        if (status == QLatin1String("signed_in"))
            QCOMPARE(got.row.value(2), QStringLiteral("limit"));
        const Answer after = admin_->Must(Filled(
            "SELECT \"失败次数\", coalesce(round(extract(epoch FROM \"锁定至\"::timestamptz - "
            "now()))::text, 'none'), coalesce(\"最近工作站\", '<null>'), "
            "coalesce((\"最近登录\"::timestamptz > now() - interval '1 minute')::text, 'none') "
            "FROM {S}.\"人员\" WHERE \"编号\" = 'limit'"));
        QCOMPARE(after.row.value(0).toInt(), failuresAfter);
        if (waitAfter < 0)
            QCOMPARE(after.row.value(1), QStringLiteral("none"));
        else
            QVERIFY2(qAbs(after.row.value(1).toInt() - waitAfter) <= 2,
                     qPrintable(after.row.value(1)));
        if (status == QLatin1String("signed_in"))
            QCOMPARE(after.row.mid(2), (QStringList{"desk-7", "true"}));
        else
            QCOMPARE(after.row.value(2), QStringLiteral("<null>"));
    }

    // Two desks failing at once: every failure answered as one is counted, and the attempts
    // after the fifth wait, whichever desk made them.
    void failuresAtOnceAreAllCounted() {
        admin_->Must(Filled("UPDATE {S}.\"人员\" SET \"失败次数\" = 0, \"锁定至\" = NULL "
                            "WHERE \"编号\" = 'racer'"));
        constexpr int kAttempts = 4;
        std::latch start(2);
        std::atomic<int> wrong = 0, throttled = 0;
        auto fail = [&] {
            Connection desk(desk_);
            start.arrive_and_wait();
            for (int i = 0; i < kAttempts; ++i) {
                const QString status =
                    desk.Must(Filled("SELECT status FROM {API}.sign_in_at('racer', 'falsch', "
                                     "'d')"))
                        .row.value(0);
                if (status == QLatin1String("wrong_password"))
                    ++wrong;
                else if (status == QLatin1String("throttled"))
                    ++throttled;
            }
        };
        std::thread first(fail), second(fail);
        first.join();
        second.join();
        QCOMPARE(wrong.load(), 5);
        QCOMPARE(throttled.load(), 2 * kAttempts - 5);
        QCOMPARE(
            admin_->Must(Filled("SELECT \"失败次数\" FROM {S}.\"人员\" WHERE \"编号\" = 'racer'"))
                .row.value(0),
            QStringLiteral("5"));
    }

    // The own password: checked under the limit, changed by the stamp of the value matched,
    // on the session's own row alone; never another operator's.
    void ownPasswordChange() {
        admin_->Must(Filled("UPDATE {S}.\"人员\" SET \"失败次数\" = 0, \"锁定至\" = NULL, "
                            "\"须改口令\" = true WHERE \"编号\" = 'changer'"));
        const QString bossHash =
            admin_->Must(Filled("SELECT \"口令\" FROM {S}.\"人员\" WHERE \"编号\" = 'Boss'"))
                .row.value(0);
        Connection desk(desk_);
        const Answer signedIn =
            desk.Must(Filled("SELECT encode(token, 'hex'), must_change, stamp FROM "
                             "{API}.sign_in_at('changer', $1, 'd')"),
                      {kRight.toUtf8()});
        QCOMPARE(signedIn.row.value(1), QStringLiteral("t"));
        const QByteArray token = signedIn.row.value(0).toLatin1();
        const QByteArray stamp = signedIn.row.value(2).toLatin1();
        QCOMPARE(stamp.size(), 64);
        QVERIFY(!bossHash.contains(QString::fromLatin1(stamp)));

        const QByteArray check = Filled("SELECT status, stamp FROM {API}.check_password("
                                        "decode($1, 'hex'), $2)");
        QCOMPARE(desk.Must(check, {token, "falsch"}).row, (QStringList{"mismatch", "<null>"}));
        QCOMPARE(desk.Must(check, {token, kRight.toUtf8()}).row,
                 (QStringList{"match", QString::fromLatin1(stamp)}));
        QCOMPARE(
            admin_->Must(Filled("SELECT \"失败次数\" FROM {S}.\"人员\" WHERE \"编号\" = 'changer'"))
                .row.value(0),
            QStringLiteral("1"));

        // Another operator's stamp names no value of this row; the row changed is this one.
        const QByteArray change = Filled("SELECT status FROM {API}.change_password("
                                         "decode($1, 'hex'), $2, $3)");
        const QByteArray bossStamp =
            QCryptographicHash::hash(bossHash.toUtf8(), QCryptographicHash::Sha256).toHex();
        const QByteArray fresh = HashPassword(QStringLiteral("Neu-Pass-9")).toUtf8();
        QCOMPARE(desk.Must(change, {token, bossStamp, fresh}).row.value(0),
                 QStringLiteral("changed_meanwhile"));
        QCOMPARE(desk.Must(change, {token, stamp, fresh}).row.value(0), QStringLiteral("changed"));
        QCOMPARE(desk.Must(change, {token, stamp, fresh}).row.value(0),
                 QStringLiteral("changed_meanwhile"));
        QCOMPARE(admin_->Must(Filled("SELECT \"口令\" FROM {S}.\"人员\" WHERE \"编号\" = 'Boss'"))
                     .row.value(0),
                 bossHash);
        QCOMPARE(admin_
                     ->Must(Filled("SELECT \"口令\" = $1, \"须改口令\" FROM {S}.\"人员\" "
                                   "WHERE \"编号\" = 'changer'"),
                            {fresh})
                     .row,
                 (QStringList{"t", "f"}));

        // While the limit holds the check answers without checking.
        admin_->Must(
            Filled("UPDATE {S}.\"人员\" SET \"失败次数\" = 20 WHERE \"编号\" = 'changer'"));
        QCOMPARE(desk.Must(check, {token, "Neu-Pass-9"}).row, (QStringList{"locked", "<null>"}));
    }

    // 工号管理's actions: each refusal with the message the window shows, and values that
    // look like SQL stored as they are.
    void operatorActions_data() {
        QTest::addColumn<QByteArray>("call"); // after the token; {H} a well-formed hash
        QTest::addColumn<QString>("refusal"); // RS004's message, "" when done

        QTest::newRow("add: the number exists in other case")
            << QByteArray("add_operator(decode($1, 'hex'), 'CLERK', '新', 'B1', '', {H})")
            << "工号已存在!";
        QTest::newRow("add: an empty number")
            << QByteArray("add_operator(decode($1, 'hex'), '  ', '新', 'B1', '', {H})")
            << "工号不能为空!";
        QTest::newRow("add: a control character in the name")
            << QByteArray("add_operator(decode($1, 'hex'), 'neu2', E'a\\tb', 'B1', '', {H})")
            << "姓名含有不能保存的字符!";
        QTest::newRow("add: a number too long")
            << QByteArray("add_operator(decode($1, 'hex'), repeat('x', 200), '新', 'B1', '', {H})")
            << "工号、姓名或身份太长，存不下!";
        QTest::newRow("add: SQL in the number is a number")
            << QByteArray("add_operator(decode($1, 'hex'), 'x'';DELETE', 'R'' OR ''1''=''1', "
                          "'B1', '', {H})")
            << "";
        QTest::newRow("update: no such number")
            << QByteArray("update_operator(decode($1, 'hex'), 'niemand', '新', 'B1', '')")
            << "工号不存在!";
        QTest::newRow("update: the last who may maintain")
            << QByteArray("update_operator(decode($1, 'hex'), 'boss', '老板', 'B1', '')")
            << "至少要保留一个能进入系统维护的工号!";
        QTest::newRow("update: the last who may maintain keeps a right")
            << QByteArray("update_operator(decode($1, 'hex'), 'boss', '老板', 'a1', '')") << "";
        QTest::newRow("delete: one's own number")
            << QByteArray("delete_operator(decode($1, 'hex'), 'BOSS')") << "不能删除自己的工号!";
        QTest::newRow("delete: no such number")
            << QByteArray("delete_operator(decode($1, 'hex'), 'niemand')") << "工号不存在!";
        QTest::newRow("reset: no such number")
            << QByteArray("reset_password(decode($1, 'hex'), 'niemand', {H})") << "工号不存在!";
        QTest::newRow("unlock: no such number")
            << QByteArray("unlock_operator(decode($1, 'hex'), 'niemand')") << "工号不存在!";
    }
    void operatorActions() {
        QFETCH(QByteArray, call);
        QFETCH(QString, refusal);
        Connection desk(desk_);
        const QByteArray token = SignIn(desk, "Boss", "pässwort");
        const QString before =
            admin_->Must(Filled("SELECT count(*) FROM {S}.\"人员\"")).row.value(0);
        call.replace("{H}", "'" + HashPassword(QStringLiteral("Einmal-3")).toUtf8() + "'");
        const Answer answer = desk.Exec(Filled("SELECT {API}." + call), {token});
        if (refusal.isEmpty()) {
            QVERIFY2(answer.state.isEmpty(), qPrintable(answer.message));
            if (call.startsWith("add_operator"))
                QCOMPARE(admin_
                             ->Must(Filled("SELECT \"姓名\", (SELECT count(*) FROM {S}.\"人员\") "
                                           "FROM {S}.\"人员\" WHERE \"编号\" = 'x'';DELETE'"))
                             .row,
                         (QStringList{"R' OR '1'='1", QString::number(before.toInt() + 1)}));
        } else {
            QCOMPARE(answer.state, QByteArray("RS004"));
            QVERIFY2(answer.message.contains(refusal), qPrintable(answer.message));
            QCOMPARE(admin_->Must(Filled("SELECT count(*) FROM {S}.\"人员\"")).row.value(0),
                     before);
        }
        admin_->Must(Filled("DELETE FROM {S}.\"人员\" WHERE \"编号\" = 'x'';DELETE'"));
        admin_->Must(Filled("UPDATE {S}.\"人员\" SET \"密级编号\" = 'A1' WHERE \"编号\" = 'Boss'"));
    }

    // An account made, reset and unlocked through the functions: the one-time password's
    // hash signs in and must be changed, and the count and the wait start afresh.
    void operatorLifecycle() {
        Connection desk(desk_);
        const QByteArray token = SignIn(desk, "Boss", "pässwort");
        desk.Must(Filled("SELECT {API}.add_operator(decode($1, 'hex'), 'Neuling', '新人', 'B1', "
                         "'职员', $2)"),
                  {token, HashPassword(QStringLiteral("Einmal-3")).toUtf8()});
        const QByteArray state = Filled("SELECT \"须改口令\", \"失败次数\", coalesce(\"锁定至\", "
                                        "'none') FROM {S}.\"人员\" WHERE \"编号\" = 'Neuling'");
        QCOMPARE(admin_->Must(state).row, (QStringList{"t", "0", "none"}));
        Connection other(desk_);
        const QByteArray signIn = Filled("SELECT status, must_change, stored_number FROM "
                                         "{API}.sign_in_at('neuling', $1, 'd')");
        QCOMPARE(other.Must(signIn, {"Einmal-3"}).row, (QStringList{"signed_in", "t", "Neuling"}));

        admin_->Must(Filled("UPDATE {S}.\"人员\" SET \"失败次数\" = 20, \"须改口令\" = false "
                            "WHERE \"编号\" = 'Neuling'"));
        QCOMPARE(other.Must(signIn, {"Einmal-3"}).row.value(0), QStringLiteral("locked"));
        desk.Must(Filled("SELECT {API}.unlock_operator(decode($1, 'hex'), 'NEULING')"), {token});
        QCOMPARE(admin_->Must(state).row, (QStringList{"f", "0", "none"}));

        admin_->Must(Filled("UPDATE {S}.\"人员\" SET \"失败次数\" = 7, \"锁定至\" = 'x' "
                            "WHERE \"编号\" = 'Neuling'"));
        desk.Must(Filled("SELECT {API}.reset_password(decode($1, 'hex'), 'neuling', $2)"),
                  {token, HashPassword(QStringLiteral("Zweimal-4")).toUtf8()});
        QCOMPARE(admin_->Must(state).row, (QStringList{"t", "0", "none"}));
        QCOMPARE(other.Must(signIn, {"Zweimal-4"}).row.value(0), QStringLiteral("signed_in"));

        desk.Must(Filled("SELECT {API}.delete_operator(decode($1, 'hex'), 'neuling')"), {token});
        QCOMPARE(
            admin_->Must(Filled("SELECT count(*) FROM {S}.\"人员\" WHERE \"编号\" = 'Neuling'"))
                .row.value(0),
            QStringLiteral("0"));
    }

    // The server keeps the token's digest only, with the backend it is bound to.
    void sessionKeepsOnlyTheDigest() {
        Connection desk(desk_);
        const QByteArray token = SignIn(desk, "Boss", "pässwort");
        const QString pid = desk.Must("SELECT pg_backend_pid()").row.value(0);
        const Answer row = admin_->Must(
            Filled("SELECT \"进程\", \"人员行号\", \"结束\" IS NULL FROM {S}.\"会话\" WHERE "
                   "\"令牌摘要\" = sha256(decode($1, 'hex'))"),
            {token});
        QCOMPARE(row.row, (QStringList{pid, "1", "t"}));
        QCOMPARE(admin_
                     ->Must(Filled("SELECT count(*) FROM {S}.\"会话\" WHERE "
                                   "\"令牌摘要\" = decode($1, 'hex')"),
                            {token})
                     .row.value(0),
                 QStringLiteral("0"));
    }

    // Refusals before anything is made, and a failure inside the transaction that takes
    // back all it made, the owner role included.
    void serverInitRefusesAndMakesNothing_data() {
        QTest::addColumn<QString>("workstation");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("message");
        QTest::newRow("no workstation role")
            << Unique("api_nobody") << QByteArray()
            << QStringLiteral("没有工作站的角色 %1").arg(Unique("api_nobody"));
        QTest::newRow("the workstation may create in public")
            << desk_ << "GRANT CREATE ON SCHEMA public TO " + QuotedIdentifier(desk_)
            << QStringLiteral("仍能在 public 中建对象");
    }
    void serverInitRefusesAndMakesNothing() {
        QFETCH(QString, workstation);
        QFETCH(QByteArray, before);
        QFETCH(QString, message);
        const QString schema = Unique("api_refused");
        const QString owner = Unique("api_other_owner");
        if (!before.isEmpty())
            admin_->Must(before);
        QString refusal;
        try {
            ServerTables(ServiceFile(schema)).Create(workstation, owner);
        } catch (const EDatabaseError &e) {
            refusal = e.Message();
        }
        admin_->Must("REVOKE CREATE ON SCHEMA public FROM " + QuotedIdentifier(desk_));
        QVERIFY2(refusal.contains(message) && refusal.contains(QStringLiteral("什么也没有建")),
                 qPrintable(refusal));
        QCOMPARE(admin_
                     ->Must("SELECT count(*) FROM pg_namespace WHERE nspname IN ($1, $2)",
                            {schema.toUtf8(), (schema + QStringLiteral("_api")).toUtf8()})
                     .row.value(0),
                 QStringLiteral("0"));
        QCOMPARE(admin_->Must("SELECT count(*) FROM pg_roles WHERE rolname = $1", {owner.toUtf8()})
                     .row.value(0),
                 QStringLiteral("0"));
    }

    void serverInitRefusesAMadeServer() {
        QString refusal;
        try {
            ServerTables(ServiceFile(schema_)).Create(desk_, owner_);
        } catch (const EDatabaseError &e) {
            refusal = e.Message();
        }
        QVERIFY2(refusal.contains(QStringLiteral("已有模式")), qPrintable(refusal));
    }

    // A server made by the earlier server-init, its grants run as printed: after the
    // upgrade the workstation's role reaches the tables through the functions alone, the
    // stored hash still signs in, and the server knows the hashes were readable.
    void upgradeLocksAnEarlierServer() {
        const QString schema = Unique("api_old");
        const QString service = ServiceFile(schema);
        for (const QByteArray &statement : postgres::SchemaStatements(schema))
            admin_->Must(statement);
        for (const QString &grant : postgres::GrantStatements(schema, desk_))
            admin_->Must(grant.toUtf8());
        AddOperator(schema, "old", HashPassword(QStringLiteral("alt")), "老员工", "A1");
        Connection desk(desk_);
        const QByteArray readHashes = Filled("SELECT \"口令\" FROM {S}.\"人员\"", schema);
        QCOMPARE(desk.Exec(readHashes).state, QByteArray()); // as it was

        ServerTables(service).Upgrade(desk_, owner_);
        QCOMPARE(desk.Exec(readHashes).state, QByteArray("42501"));
        QCOMPARE(desk.Exec(Filled("DELETE FROM {S}.\"人员\"", schema)).state, QByteArray("42501"));
        QCOMPARE(desk.Exec(Filled("INSERT INTO {S}.\"身份\" DEFAULT VALUES", schema)).state,
                 QByteArray("42501"));
        const QByteArray token = SignIn(desk, Filled("{API}", schema), "OLD", "alt");
        QCOMPARE(token.size(), 64);
        // Whose hash was readable must choose a new password before anything else.
        QCOMPARE(desk.Exec(Filled("SELECT count(*) FROM {API}.read_rows(decode($1, 'hex'), "
                                  "'人员', 1, 9)",
                                  schema),
                           {token})
                     .state,
                 QByteArray("RS007"));
        QCOMPARE(admin_
                     ->Must(Filled("SELECT \"值\" FROM {S}.\"设置\" WHERE \"名称\" = '口令曾可读'",
                                   schema))
                     .row,
                 QStringList{"true"});
        QCOMPARE(admin_
                     ->Must("SELECT string_agg(DISTINCT tableowner, ',') FROM pg_tables WHERE "
                            "schemaname = $1",
                            {schema.toUtf8()})
                     .row,
                 QStringList{owner_});

        QString again;
        try {
            ServerTables(service).Upgrade(desk_, owner_);
        } catch (const EDatabaseError &e) {
            again = e.Message();
        }
        QVERIFY2(again.contains(QStringLiteral("已经升级过")), qPrintable(again));
    }

    void upgradeRefusesAServerWithoutTables() {
        QString refusal;
        try {
            ServerTables(ServiceFile(Unique("api_empty"))).Upgrade(desk_, owner_);
        } catch (const EDatabaseError &e) {
            refusal = e.Message();
        }
        QVERIFY2(refusal.contains(QStringLiteral("server-init")), qPrintable(refusal));
    }
};

QTEST_GUILESS_MAIN(ServerApi)
#include "test_server_api.moc"
