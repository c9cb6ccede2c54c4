// The journal on a server that desks reach only through its functions: every sign-in and
// every change of rights or accounts leaves its row, written by the functions in the
// change's own transaction (a refused change leaves none, a journal that cannot take the
// row refuses the change, a sign-in goes ahead); the desk's role can neither write, change
// nor delete a row, and reads them only with a session that may enter 系统维护. Also the
// details' text against the program's own, and the upgrade that adds the journal to a
// server an earlier version made. Runs on the test cluster only (RENSHI_TEST_PG*).

#include "ClusterConnection.h"
#include "Exceptions.h"
#include "Journal.h"
#include "Password.h"
#include "ServerApi.h"
#include "ServerTables.h"
#include "SqlText.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using cluster::Answer;
using cluster::Connection;
using cluster::Unique;

const QString kRight = QStringLiteral("Richtig-7");
const QString kBossPassword = QStringLiteral("pässwort");

// A journal row as the cases name it: 事件|操作员|对象|内容|工作站|系统用户.
const QByteArray kRowText = "\"事件\" || '|' || \"操作员\" || '|' || \"对象\" || '|' || "
                            "\"内容\" || '|' || \"工作站\" || '|' || \"系统用户\"";

// The row number of the row of `table` whose `column` is `value`, as a desk finds it.
QByteArray RowOf(const QByteArray &table, const QByteArray &column, const QByteArray &value) {
    return "(SELECT row_number FROM {API}.find_row(decode($1, 'hex'), '" + table + "', '" + column +
           "', '" + value + "', 'exact'))";
}

} // namespace

class ServerJournal : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    const QString desk_ = Unique("jr_desk");
    const QString owner_ = Unique("jr_owner");
    const QString schema_ = Unique("jr");
    QStringList schemas_; // made here, dropped at the end
    std::unique_ptr<Connection> admin_;
    QString rightHash_; // kRight's, the password of 'jr' and 'clerk'

    QString ServiceFile(const QString &schema) {
        schemas_ << schema << schema + QStringLiteral("_api");
        return cluster::WriteServiceFile(dir_.filePath(schema + QStringLiteral(".conf")), schema);
    }

    QByteArray Filled(QByteArray sql, const QString &schema) const {
        sql.replace("{API}", QuotedIdentifier(schema + QStringLiteral("_api")));
        sql.replace("{S}", QuotedIdentifier(schema));
        sql.replace("{RIGHT}", kRight.toUtf8());
        return sql;
    }
    QByteArray Filled(const QByteArray &sql) const { return Filled(sql, schema_); }

    // A server as server-init makes it, with two identities (A1 may maintain, B1 not) and
    // the operators Boss (A1), clerk and jr (B1, password kRight).
    void MakeServer(const QString &schema) {
        ServerTables(ServiceFile(schema)).Create(desk_, owner_);
        admin_->Must(
            Filled("INSERT INTO {S}.\"身份\" (\"编号\", \"名称\") VALUES ('A1', '管理员'), "
                   "('B1', '职员')",
                   schema));
        admin_->Must(Filled("INSERT INTO {S}.\"权限\" (\"权限编号\", \"系统维护\") VALUES "
                            "('A1', true), ('B1', false)",
                            schema));
        const QByteArray add = Filled("INSERT INTO {S}.\"人员\" (\"编号\", \"口令\", \"姓名\", "
                                      "\"密级编号\", \"密级名称\", \"须改口令\", \"失败次数\") "
                                      "VALUES ($1, $2, $3, $4, $5, false, 0)",
                                      schema);
        admin_->Must(add, {"Boss", HashPassword(kBossPassword).toUtf8(), "老板", "A1", "管理员"});
        admin_->Must(add, {"clerk", rightHash_.toUtf8(), "职员甲", "B1", "职员"});
        admin_->Must(add, {"jr", rightHash_.toUtf8(), "记", "B1", "职员"});
    }

    // Signs `number` in on `desk` from the workstation "desk-2" for the system user "bert";
    // the token as hex.
    QByteArray SignIn(Connection &desk, const QString &number, const QString &password,
                      const QString &schema) {
        const Answer answer = desk.Must(Filled("SELECT status, encode(token, 'hex') FROM "
                                               "{API}.sign_in_as($1, $2, 'desk-2', 'bert')",
                                               schema),
                                        {number.toUtf8(), password.toUtf8()});
        if (answer.row.value(0) != QLatin1String("signed_in"))
            qFatal("cannot sign %s in: %s", qPrintable(number), qPrintable(answer.row.value(0)));
        return answer.row.value(1).toLatin1();
    }
    QByteArray SignIn(Connection &desk, const QString &number) {
        return SignIn(desk, number, number == QLatin1String("Boss") ? kBossPassword : kRight,
                      schema_);
    }

    qint64 LastRow(const QString &schema) {
        return admin_->Must(Filled("SELECT coalesce(max(\"行号\"), 0) FROM {S}.\"日志\"", schema))
            .row.value(0)
            .toLongLong();
    }
    // The rows written after row `last`, in order.
    QStringList RowsAfter(qint64 last, const QString &schema) {
        const QString rows =
            admin_
                ->Must(Filled("SELECT coalesce(string_agg(" + kRowText +
                                  ", E'\\n' ORDER BY \"行号\"), '') FROM {S}.\"日志\" "
                                  "WHERE \"行号\" > $1",
                              schema),
                       {QByteArray::number(last)})
                .row.value(0);
        return rows.isEmpty() ? QStringList() : rows.split(QLatin1Char('\n'));
    }
    QString Value(const QByteArray &sql) { return admin_->Must(Filled(sql)).row.value(0); }

    void Drop() { cluster::DropAll(*admin_, schemas_, {owner_, desk_}); }

private slots:
    void initTestCase() {
        cluster::SkipWithoutCluster();
        admin_ = std::make_unique<Connection>(QStringLiteral("postgres"));
        admin_->Must("CREATE ROLE " + QuotedIdentifier(desk_) + " LOGIN");
        rightHash_ = HashPassword(kRight);
        MakeServer(schema_);
    }
    void cleanupTestCase() {
        if (admin_)
            Drop();
    }
    // Each case starts from the same operators, identities and permissions.
    void init() {
        admin_->Must(Filled("UPDATE {S}.\"人员\" SET \"口令\" = $1, \"须改口令\" = false, "
                            "\"失败次数\" = 0, \"锁定至\" = NULL, \"姓名\" = '记', "
                            "\"密级编号\" = 'B1', \"密级名称\" = '职员' WHERE \"编号\" = 'jr'"),
                     {rightHash_.toUtf8()});
        admin_->Must(Filled("DELETE FROM {S}.\"人员\" WHERE \"编号\" = 'jr_new'"));
        admin_->Must(Filled("DELETE FROM {S}.\"身份\" WHERE \"编号\" IN ('Z8', 'Z9')"));
        admin_->Must(Filled("DELETE FROM {S}.\"权限\" WHERE \"权限编号\" = 'Z1'"));
    }

    // What the desk's role may do with the journal: nothing at all; it belongs to the owner.
    void theDeskHasNoRightOnTheJournal() {
        QCOMPARE(Value("SELECT pg_get_userbyid(relowner) FROM pg_class WHERE oid = "
                       "'{S}.\"日志\"'::regclass"),
                 owner_);
        for (const char *right :
             {"SELECT", "INSERT", "UPDATE", "DELETE", "TRUNCATE", "REFERENCES", "TRIGGER"})
            QCOMPARE(admin_
                         ->Must(Filled("SELECT has_table_privilege($1, '{S}.\"日志\"', '" +
                                       QByteArray(right) + "')"),
                                {desk_.toUtf8()})
                         .row.value(0),
                     QStringLiteral("f"));
        QCOMPARE(admin_
                     ->Must(Filled("SELECT has_sequence_privilege($1, pg_get_serial_sequence("
                                   "'{S}.\"日志\"', '行号'), 'USAGE')"),
                            {desk_.toUtf8()})
                     .row.value(0),
                 QStringLiteral("f"));
        // Not even maintenance reaches it but through journal_count and journal_rows.
        Connection desk(desk_);
        const QByteArray token = SignIn(desk, "Boss");
        QCOMPARE(desk.Exec(Filled("SELECT count(*) FROM {S}.\"日志\"")).state, QByteArray("42501"));
        QCOMPARE(desk.Must(Filled("SELECT count(*) FROM {API}.table_columns('日志')")).row.value(0),
                 QStringLiteral("0"));
    }

    // Every function that signs in or changes rights or accounts, and the rows it leaves:
    // "事件|操作员|对象|内容|工作站|系统用户". A refusal leaves none.
    void eachChangeIsRecorded_data() {
        QTest::addColumn<QByteArray>("setup"); // by the administrator, before the call
        QTest::addColumn<QString>("who");      // signed in on the desk first; "" nobody
        QTest::addColumn<QByteArray>("call");  // on the desk; $1 the token
        QTest::addColumn<QByteArray>("state"); // the call's SQLSTATE; "" done
        QTest::addColumn<QStringList>("rows");

        const QByteArray none;
        const QString session = QStringLiteral("|desk-2|bert");
        // Sign-in: the operator is the job number typed.
        QTest::newRow("sign_in_as: signed in")
            << none << ""
            << QByteArray("SELECT * FROM {API}.sign_in_as('JR', '{RIGHT}', 'desk-1', 'anna')")
            << none << QStringList{"登录成功|JR|jr||desk-1|anna"};
        QTest::newRow("sign_in_as: a wrong password")
            << none << ""
            << QByteArray("SELECT * FROM {API}.sign_in_as('jr', 'falsch', 'desk-1', 'anna')")
            << none << QStringList{"登录失败|jr|jr|失败次数：1|desk-1|anna"};
        QTest::newRow("sign_in_as: no such job number")
            << none << ""
            << QByteArray("SELECT * FROM {API}.sign_in_as('niemand', 'x', 'desk-1', 'anna')")
            << none << QStringList{"登录失败|niemand|niemand|无此工号|desk-1|anna"};
        QTest::newRow("sign_in_as: the failure that locks")
            << QByteArray("UPDATE {S}.\"人员\" SET \"失败次数\" = 19 WHERE \"编号\" = 'jr'") << ""
            << QByteArray("SELECT * FROM {API}.sign_in_as('jr', 'falsch', 'desk-1', 'anna')")
            << none << QStringList{"工号锁定|jr|jr|失败次数：20|desk-1|anna"};
        QTest::newRow("sign_in_as: waiting")
            << QByteArray("UPDATE {S}.\"人员\" SET \"失败次数\" = 5, \"锁定至\" = "
                          "to_char((now() + interval '20.5 seconds') AT TIME ZONE 'UTC', "
                          "'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"') WHERE \"编号\" = 'jr'")
            << "" << QByteArray("SELECT * FROM {API}.sign_in_as('jr', '{RIGHT}', 'desk-1', 'anna')")
            << none << QStringList{"登录受限|jr|jr|等待：21秒|desk-1|anna"};
        QTest::newRow("sign_in_as: locked")
            << QByteArray("UPDATE {S}.\"人员\" SET \"失败次数\" = 20 WHERE \"编号\" = 'jr'") << ""
            << QByteArray("SELECT * FROM {API}.sign_in_as('jr', '{RIGHT}', 'desk-1', 'anna')")
            << none << QStringList{"登录受限|jr|jr|已锁定|desk-1|anna"};
        // 40 characters of two GB18030 bytes each: cut to the 64 bytes the column keeps.
        QTest::newRow("sign_in_as: a job number too long for the journal")
            << none << ""
            << QByteArray("SELECT * FROM {API}.sign_in_as(repeat('长', 40), 'x', repeat('机', 40), "
                          "'anna')")
            << none
            << QStringList{QStringLiteral("登录失败|") + QString(32, QChar(u'长')) +
                           QLatin1Char('|') + QString(32, QChar(u'长')) +
                           QStringLiteral("|无此工号|") + QString(32, QChar(u'机')) +
                           QStringLiteral("|anna")};
        QTest::newRow("sign_in_at of earlier desks: no system user")
            << none << "" << QByteArray("SELECT * FROM {API}.sign_in_at('jr', '{RIGHT}', 'desk-7')")
            << none << QStringList{"登录成功|jr|jr||desk-7|"};
        QTest::newRow("sign_in of earlier desks: no workstation named")
            << none << "" << QByteArray("SELECT * FROM {API}.sign_in('jr', '{RIGHT}')") << none
            << QStringList{"登录成功|jr|jr|||"};

        // The own password, on the session of jr: the session's workstation and user.
        QTest::newRow("check_password: a mismatch is a failed sign-in")
            << none << "jr"
            << QByteArray("SELECT * FROM {API}.check_password(decode($1, 'hex'), 'falsch')") << none
            << QStringList{"登录失败|jr|jr|失败次数：1" + session};
        QTest::newRow("check_password: the mismatch that locks")
            << QByteArray("UPDATE {S}.\"人员\" SET \"失败次数\" = 19 WHERE \"编号\" = 'jr'") << "jr"
            << QByteArray("SELECT * FROM {API}.check_password(decode($1, 'hex'), 'x')") << none
            << QStringList{"工号锁定|jr|jr|失败次数：20" + session};
        QTest::newRow("check_password: a match")
            << none << "jr"
            << QByteArray("SELECT * FROM {API}.check_password(decode($1, 'hex'), '{RIGHT}')")
            << none << QStringList{};
        const QByteArray change = "SELECT * FROM {API}.change_password(decode($1, 'hex'), "
                                  "(SELECT stamp FROM {API}.check_password(decode($1, 'hex'), "
                                  "'{RIGHT}')), '" +
                                  HashPassword(QStringLiteral("Neu-Pass-9")).toUtf8() + "')";
        QTest::newRow("change_password")
            << none << "jr" << change << none << QStringList{"修改口令|jr|jr|" + session};
        QTest::newRow("change_password: the forced change")
            << QByteArray("UPDATE {S}.\"人员\" SET \"须改口令\" = true WHERE \"编号\" = 'jr'")
            << "jr" << change << none << QStringList{"修改口令|jr|jr|须改口令" + session};
        QTest::newRow("change_password: changed meanwhile")
            << none << "jr"
            << "SELECT * FROM {API}.change_password(decode($1, 'hex'), 'x', '" +
                   HashPassword(QStringLiteral("Neu-Pass-9")).toUtf8() + "')"
            << none << QStringList{};
        QTest::newRow("sign_out") << none << "jr"
                                  << QByteArray("SELECT {API}.sign_out(decode($1, 'hex'))") << none
                                  << QStringList{"退出登录|jr|jr|" + session};
        QTest::newRow("sign_out twice: once")
            << none << "jr"
            << QByteArray("SELECT {API}.sign_out(decode($1, 'hex')), "
                          "{API}.sign_out(decode($1, 'hex'))")
            << none << QStringList{"退出登录|jr|jr|" + session};

        // 工号管理's actions, by Boss.
        const QByteArray oneTime = "'" + HashPassword(QStringLiteral("Einmal-3")).toUtf8() + "'";
        const QByteArray newcomer =
            "INSERT INTO {S}.\"人员\" (\"编号\", \"姓名\", \"密级编号\", \"密级名称\") VALUES "
            "('jr_new', '新人', 'B1', '职员')";
        QTest::newRow("add_operator")
            << none << "Boss"
            << "SELECT {API}.add_operator(decode($1, 'hex'), 'jr_new', '新人', 'B1', '职员', " +
                   oneTime + ")"
            << none << QStringList{"新增工号|Boss|jr_new|姓名：新人；身份：B1 职员" + session};
        QTest::newRow("add_operator refused: the job number exists")
            << none << "Boss"
            << "SELECT {API}.add_operator(decode($1, 'hex'), 'JR', '新人', 'B1', '职员', " +
                   oneTime + ")"
            << QByteArray("RS004") << QStringList{};
        QTest::newRow("update_operator")
            << newcomer << "Boss"
            << QByteArray("SELECT {API}.update_operator(decode($1, 'hex'), 'JR_NEW', '新名', "
                          "'A1', '管理员')")
            << none
            << QStringList{"修改工号|Boss|jr_new|姓名：新人→新名；身份：B1 职员→A1 管理员" +
                           session};
        QTest::newRow("update_operator: the name alone")
            << newcomer << "Boss"
            << QByteArray("SELECT {API}.update_operator(decode($1, 'hex'), 'jr_new', '新名', "
                          "'B1', '职员')")
            << none << QStringList{"修改工号|Boss|jr_new|姓名：新人→新名" + session};
        QTest::newRow("update_operator refused: the last who may maintain")
            << none << "Boss"
            << QByteArray("SELECT {API}.update_operator(decode($1, 'hex'), 'Boss', '老板', "
                          "'B1', '职员')")
            << QByteArray("RS004") << QStringList{};
        QTest::newRow("reset_password")
            << none << "Boss"
            << "SELECT {API}.reset_password(decode($1, 'hex'), 'JR', " + oneTime + ")" << none
            << QStringList{"重设口令|Boss|jr|" + session};
        QTest::newRow("unlock_operator")
            << QByteArray("UPDATE {S}.\"人员\" SET \"失败次数\" = 20 WHERE \"编号\" = 'jr'")
            << "Boss" << QByteArray("SELECT {API}.unlock_operator(decode($1, 'hex'), 'jr')") << none
            << QStringList{"解锁工号|Boss|jr|" + session};
        QTest::newRow("delete_operator")
            << newcomer << "Boss"
            << QByteArray("SELECT {API}.delete_operator(decode($1, 'hex'), 'JR_NEW')") << none
            << QStringList{"删除工号|Boss|jr_new|姓名：新人；身份：B1 职员" + session};
        QTest::newRow("delete_operator refused: one's own")
            << none << "Boss"
            << QByteArray("SELECT {API}.delete_operator(decode($1, 'hex'), 'Boss')")
            << QByteArray("RS004") << QStringList{};

        // The generic writes of the three tables, by Boss.
        const QByteArray permission =
            "INSERT INTO {S}.\"权限\" (\"权限编号\", \"人事档案\", \"报表打印\", \"工资管理\", "
            "\"系统维护\", \"信息查询\", \"人员管理\") VALUES ('Z1', true, false, NULL, false, "
            "true, NULL)";
        QTest::newRow("insert_row 权限")
            << none << "Boss"
            << QByteArray("SELECT {API}.insert_row(decode($1, 'hex'), '权限', ARRAY['权限编号', "
                          "'人事档案', '系统维护'], ARRAY['Z1', 'true', 'false'])")
            << none
            << QStringList{"修改权限|Boss|Z1|人事档案：空→True；报表打印：空→空；工资管理：空→空；"
                           "系统维护：空→False；信息查询：空→空；人员管理：空→空" +
                           session};
        QTest::newRow("update_row 权限")
            << permission << "Boss"
            << "SELECT {API}.update_row(decode($1, 'hex'), '权限', " +
                   RowOf("权限", "权限编号", "Z1") +
                   ", ARRAY['工资管理', '人事档案'], ARRAY['true', NULL])"
            << none
            << QStringList{"修改权限|Boss|Z1|人事档案：True→空；报表打印：False→False；"
                           "工资管理：空→True；系统维护：False→False；信息查询：True→True；"
                           "人员管理：空→空" +
                           session};
        QTest::newRow("delete_row 权限")
            << permission << "Boss"
            << "SELECT {API}.delete_row(decode($1, 'hex'), '权限', " +
                   RowOf("权限", "权限编号", "Z1") + ")"
            << none
            << QStringList{"修改权限|Boss|Z1|人事档案：True→空；报表打印：False→空；"
                           "工资管理：空→空；系统维护：False→空；信息查询：True→空；"
                           "人员管理：空→空" +
                           session};
        QTest::newRow("insert_row 权限 without maintenance")
            << none << "clerk"
            << QByteArray("SELECT {API}.insert_row(decode($1, 'hex'), '权限', ARRAY['权限编号'], "
                          "ARRAY['Z1'])")
            << QByteArray("RS002") << QStringList{};
        const QByteArray identity =
            "INSERT INTO {S}.\"身份\" (\"编号\", \"名称\") VALUES ('Z8', '甲')";
        QTest::newRow("insert_row 身份")
            << none << "Boss"
            << QByteArray("SELECT {API}.insert_row(decode($1, 'hex'), '身份', ARRAY['编号', "
                          "'名称'], ARRAY['Z8', '甲'])")
            << none << QStringList{"新增身份|Boss|Z8|名称：甲" + session};
        QTest::newRow("update_row 身份")
            << identity << "Boss"
            << "SELECT {API}.update_row(decode($1, 'hex'), '身份', " + RowOf("身份", "编号", "Z8") +
                   ", ARRAY['编号', '名称'], ARRAY['Z9', '乙'])"
            << none << QStringList{"修改身份|Boss|Z9|编号：Z8→Z9；名称：甲→乙" + session};
        QTest::newRow("update_row 身份: the name alone")
            << identity << "Boss"
            << "SELECT {API}.update_row(decode($1, 'hex'), '身份', " + RowOf("身份", "编号", "Z8") +
                   ", ARRAY['名称'], ARRAY['乙'])"
            << none << QStringList{"修改身份|Boss|Z8|名称：甲→乙" + session};
        QTest::newRow("delete_row 身份")
            << identity << "Boss"
            << "SELECT {API}.delete_row(decode($1, 'hex'), '身份', " + RowOf("身份", "编号", "Z8") +
                   ")"
            << none << QStringList{"删除身份|Boss|Z8|名称：甲" + session};
        QTest::newRow("update_row of a row that is gone")
            << none << "Boss"
            << QByteArray("SELECT {API}.update_row(decode($1, 'hex'), '身份', 999999, "
                          "ARRAY['名称'], ARRAY['乙'])")
            << none << QStringList{};
        QTest::newRow("insert_row 人员")
            << none << "Boss"
            << QByteArray("SELECT {API}.insert_row(decode($1, 'hex'), '人员', ARRAY['编号', "
                          "'姓名', '密级编号', '密级名称'], ARRAY['jr_new', '新人', 'B1', '职员'])")
            << none << QStringList{"新增工号|Boss|jr_new|姓名：新人；身份：B1 职员" + session};
        QTest::newRow("update_row 人员: the identity")
            << newcomer << "Boss"
            << "SELECT {API}.update_row(decode($1, 'hex'), '人员', " +
                   RowOf("人员", "编号", "jr_new") +
                   ", ARRAY['密级编号', '密级名称'], ARRAY['A1', '管理员'])"
            << none << QStringList{"修改工号|Boss|jr_new|身份：B1 职员→A1 管理员" + session};
        QTest::newRow("update_row 人员: the password")
            << none << "Boss"
            << "SELECT {API}.update_row(decode($1, 'hex'), '人员', " + RowOf("人员", "编号", "jr") +
                   ", ARRAY['口令', '失败次数'], ARRAY[" + oneTime + ", '0'])"
            << none << QStringList{"重设口令|Boss|jr|" + session};
        QTest::newRow("update_row 人员: the lock cleared")
            << QByteArray("UPDATE {S}.\"人员\" SET \"失败次数\" = 20 WHERE \"编号\" = 'jr'")
            << "Boss"
            << "SELECT {API}.update_row(decode($1, 'hex'), '人员', " + RowOf("人员", "编号", "jr") +
                   ", ARRAY['失败次数', '锁定至'], ARRAY['0', NULL])"
            << none << QStringList{"解锁工号|Boss|jr|" + session};
        QTest::newRow("update_row 人员: another column")
            << none << "Boss"
            << "SELECT {API}.update_row(decode($1, 'hex'), '人员', " + RowOf("人员", "编号", "jr") +
                   ", ARRAY['须改口令'], ARRAY['true'])"
            << none << QStringList{"修改工号|Boss|jr|" + session};
        QTest::newRow("delete_row 人员")
            << newcomer << "Boss"
            << "SELECT {API}.delete_row(decode($1, 'hex'), '人员', " +
                   RowOf("人员", "编号", "jr_new") + ")"
            << none << QStringList{"删除工号|Boss|jr_new|姓名：新人；身份：B1 职员" + session};
    }
    void eachChangeIsRecorded() {
        QFETCH(QByteArray, setup);
        QFETCH(QString, who);
        QFETCH(QByteArray, call);
        QFETCH(QByteArray, state);
        QFETCH(QStringList, rows);
        Connection desk(desk_);
        const QByteArray token = who.isEmpty() ? QByteArray() : SignIn(desk, who);
        // After the sign-in, which clears jr's failures.
        if (!setup.isEmpty())
            admin_->Must(Filled(setup));
        const qint64 last = LastRow(schema_);
        const QString countBefore = Value("SELECT \"次数\" FROM {S}.\"变更计数\" WHERE \"表\" = "
                                          "'日志'");
        const Answer answer =
            desk.Exec(Filled(call), call.contains("$1") ? QList<std::optional<QByteArray>>{token}
                                                        : QList<std::optional<QByteArray>>{});
        QVERIFY2(answer.state == state, qPrintable(answer.state + ' ' + answer.message));
        QCOMPARE(RowsAfter(last, schema_), rows);
        // Each row counted, so that the unfiltered count needs no count of rows.
        QCOMPARE(Value("SELECT \"次数\" FROM {S}.\"变更计数\" WHERE \"表\" = '日志'").toLongLong(),
                 countBefore.toLongLong() + rows.size());
        if (!rows.isEmpty()) {
            // The server's UTC time, to the millisecond.
            const QString time = Value("SELECT \"时间\" FROM {S}.\"日志\" ORDER BY \"行号\" DESC "
                                       "LIMIT 1");
            const QDateTime at = QDateTime::fromString(time, Qt::ISODateWithMs);
            QVERIFY2(QRegularExpression(
                         QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"))
                             .match(time)
                             .hasMatch() &&
                         qAbs(at.secsTo(QDateTime::currentDateTimeUtc())) < 60,
                     qPrintable(time));
        }
    }

    // The details of a row change as the server writes them, character for character the
    // program's own (JournalText.cpp) for the same change.
    void detailsAreTheProgramsText_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("before"); // empty: no row before (an insert)
        QTest::addColumn<QStringList>("after");  // empty: none after (a delete); "" no value

        const QStringList flags{"权限编号", "人事档案", "报表打印", "工资管理",
                                "系统维护", "信息查询", "人员管理"};
        QTest::newRow("权限: every flag another way")
            << "权限" << flags << QStringList{"Z1", "true", "false", "", "true", "false", ""}
            << QStringList{"Z1", "false", "", "true", "true", "", "false"};
        QTest::newRow("权限: nothing changed")
            << "权限" << flags << QStringList{"Z1", "true", "", "", "", "", ""}
            << QStringList{"Z1", "true", "", "", "", "", ""};
        QTest::newRow("权限: inserted") << "权限" << flags << QStringList{}
                                        << QStringList{"Z1", "true", "", "", "false", "", ""};
        QTest::newRow("权限: deleted")
            << "权限" << flags << QStringList{"Z1", "", "true", "", "", "false", ""}
            << QStringList{};
        const QStringList identity{"编号", "名称"};
        QTest::newRow("身份: both, with the separators in a value")
            << "身份" << identity << QStringList{"Z8", "甲；乙：丙"} << QStringList{"Z9", "→丁"};
        QTest::newRow("身份: the name emptied")
            << "身份" << identity << QStringList{"Z8", "甲"} << QStringList{"Z8", ""};
        QTest::newRow("身份: inserted without a name")
            << "身份" << identity << QStringList{} << QStringList{"Z8", ""};
        const QStringList people{"编号", "姓名", "密级编号", "密级名称"};
        QTest::newRow("人员: name and identity")
            << "人员" << people << QStringList{"jr_new", "新人", "B1", "职员"}
            << QStringList{"jr_new", "O'Brien；", "A1", "管理员"};
        QTest::newRow("人员: inserted without an identity name")
            << "人员" << people << QStringList{} << QStringList{"jr_new", "新人", "B1", ""};
        QTest::newRow("人员: deleted")
            << "人员" << people << QStringList{"jr_new", "新人", "B1", "职员"} << QStringList{};
    }
    void detailsAreTheProgramsText() {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        // SQL literals of `values`, "" as NULL.
        auto literals = [](const QStringList &values) {
            QStringList items;
            for (const QString &value : values)
                items << (value.isEmpty() ? QStringLiteral("NULL")
                                          : QLatin1Char('\'') +
                                                QString(value).replace(QLatin1Char('\''),
                                                                       QStringLiteral("''")) +
                                                QLatin1Char('\''));
            return items.join(QStringLiteral(", "));
        };
        auto array = [&](const QStringList &values) {
            return QStringLiteral("ARRAY[%1]::text[]").arg(literals(values));
        };
        const QString names = array(columns);
        const QByteArray quoted = QuotedIdentifier(table);
        if (!before.isEmpty()) {
            QStringList names2;
            for (const QString &column : columns)
                names2 << QString::fromUtf8(QuotedIdentifier(column));
            admin_->Must(Filled("INSERT INTO {S}." + quoted + " (" + names2.join(", ").toUtf8() +
                                ") VALUES (" + literals(before).toUtf8() + ")"));
        }
        Connection desk(desk_);
        const QByteArray token = SignIn(desk, "Boss");
        const qint64 last = LastRow(schema_);
        const QByteArray row =
            RowOf(table.toUtf8(), columns.first().toUtf8(), before.value(0).toUtf8());
        const QByteArray call =
            before.isEmpty() ? "SELECT {API}.insert_row(decode($1, 'hex'), '" + table.toUtf8() +
                                   "', " + names.toUtf8() + ", " + array(after).toUtf8() + ")"
            : after.isEmpty()
                ? "SELECT {API}.delete_row(decode($1, 'hex'), '" + table.toUtf8() + "', " + row +
                      ")"
                : "SELECT {API}.update_row(decode($1, 'hex'), '" + table.toUtf8() + "', " + row +
                      ", " + names.toUtf8() + ", " + array(after).toUtf8() + ")";
        desk.Must(Filled(call), {token});
        const QString details =
            admin_
                ->Must(Filled("SELECT \"内容\" FROM {S}.\"日志\" WHERE \"行号\" > $1"),
                       {QByteArray::number(last)})
                .row.value(0);

        // The values as the program reads them: a flag "True"/"False", no value "".
        auto shown = [](const QStringList &values) {
            QStringList texts;
            for (const QString &value : values)
                texts << (value == QLatin1String("true")    ? QStringLiteral("True")
                          : value == QLatin1String("false") ? QStringLiteral("False")
                                                            : value);
            return texts;
        };
        auto personnel = [](const QStringList &values) {
            return values.isEmpty()
                       ? QStringList()
                       : QStringList{values[1], values[2] + QLatin1Char(' ') + values[3]};
        };
        QString expected;
        if (table == QStringLiteral("权限"))
            expected = PermissionChangeDetails(shown(before).mid(1), shown(after).mid(1));
        else if (table == QStringLiteral("身份") && (before.isEmpty() || after.isEmpty()))
            expected = FieldPairDetails({QStringLiteral("名称")},
                                        {(before.isEmpty() ? after : before)[1]});
        else if (table == QStringLiteral("身份"))
            expected = FieldChangeDetails(columns, before, after);
        else if (before.isEmpty() || after.isEmpty())
            expected = FieldPairDetails({QStringLiteral("姓名"), QStringLiteral("身份")},
                                        personnel(before.isEmpty() ? after : before));
        else
            expected = FieldChangeDetails({QStringLiteral("姓名"), QStringLiteral("身份")},
                                          personnel(before), personnel(after));
        QCOMPARE(details, expected);
        admin_->Must(Filled("DELETE FROM {S}." + quoted + " WHERE " +
                            QuotedIdentifier(columns.first()) +
                            " IN ('Z1', 'Z8', 'Z9', 'jr_new')"));
    }

    // A record goes with its change: undone together, and a journal that cannot take the
    // row refuses the change, naming the journal; a sign-in goes ahead all the same, its
    // failure counted, and says why.
    void theRecordGoesWithItsChange() {
        Connection desk(desk_);
        const QByteArray token = SignIn(desk, "Boss");
        const QByteArray rename =
            Filled("SELECT {API}.update_row(decode($1, 'hex'), '身份', " +
                   RowOf("身份", "编号", "B1") + ", ARRAY['名称'], ARRAY['改过'])");
        const QByteArray name = "SELECT \"名称\" FROM {S}.\"身份\" WHERE \"编号\" = 'B1'";
        qint64 last = LastRow(schema_);
        desk.Must("BEGIN");
        desk.Must(rename, {token});
        desk.Must("ROLLBACK");
        QCOMPARE(RowsAfter(last, schema_), QStringList{});
        QCOMPARE(Value(name), QStringLiteral("职员"));

        // The owner may not insert: refused before the row is tried.
        admin_->Must(Filled("REVOKE INSERT ON {S}.\"日志\" FROM " + QuotedIdentifier(owner_)));
        const Answer withoutRight = desk.Exec(rename, {token});
        admin_->Must(Filled("GRANT INSERT ON {S}.\"日志\" TO " + QuotedIdentifier(owner_)));
        QCOMPARE(withoutRight.state, QByteArray("RS005"));
        QVERIFY2(withoutRight.message.contains(QStringLiteral("日志")),
                 qPrintable(withoutRight.message));
        QCOMPARE(Value(name), QStringLiteral("职员"));
        // A row the journal refuses: the server's error names the journal.
        admin_->Must(Filled("ALTER TABLE {S}.\"日志\" ADD CONSTRAINT \"不收\" CHECK (false) "
                            "NOT VALID"));
        const Answer refused = desk.Exec(rename, {token});
        QCOMPARE(refused.state, QByteArray("23514"));
        QVERIFY2(refused.message.contains(QStringLiteral("日志")), qPrintable(refused.message));
        QCOMPARE(Value(name), QStringLiteral("职员"));
        const Answer added =
            desk.Exec(Filled("SELECT {API}.add_operator(decode($1, 'hex'), 'jr_new', '新人', "
                             "'B1', '职员', $2)"),
                      {token, HashPassword(QStringLiteral("Einmal-3")).toUtf8()});
        QCOMPARE(added.state, QByteArray("23514"));
        QCOMPARE(Value("SELECT count(*) FROM {S}.\"人员\" WHERE \"编号\" = 'jr_new'"),
                 QStringLiteral("0"));

        Connection other(desk_);
        const QByteArray signIn = Filled("SELECT status, journal_warning IS NOT NULL, "
                                         "octet_length(token) FROM {API}.sign_in_as('jr', $1, "
                                         "'desk-3', 'carl')");
        QCOMPARE(other.Must(signIn, {"falsch"}).row,
                 (QStringList{"wrong_password", "t", "<null>"}));
        QCOMPARE(Value("SELECT \"失败次数\" FROM {S}.\"人员\" WHERE \"编号\" = 'jr'"),
                 QStringLiteral("1"));
        QCOMPARE(other.Must(signIn, {kRight.toUtf8()}).row, (QStringList{"signed_in", "t", "32"}));
        QCOMPARE(other
                     .Must(Filled("SELECT status FROM {API}.check_password(decode($1, 'hex'), "
                                  "'falsch')"),
                           {other
                                .Must(Filled("SELECT encode(token, 'hex') FROM "
                                             "{API}.sign_in_as('jr', $1, 'd', 'u')"),
                                      {kRight.toUtf8()})
                                .row.value(0)
                                .toLatin1()})
                     .row.value(0),
                 QStringLiteral("mismatch"));
        QCOMPARE(Value("SELECT \"失败次数\" FROM {S}.\"人员\" WHERE \"编号\" = 'jr'"),
                 QStringLiteral("1"));
        admin_->Must(Filled("ALTER TABLE {S}.\"日志\" DROP CONSTRAINT \"不收\""));
        last = LastRow(schema_);
        QCOMPARE(other.Must(signIn, {kRight.toUtf8()}).row, (QStringList{"signed_in", "f", "32"}));
        QCOMPARE(RowsAfter(last, schema_), QStringList{"登录成功|jr|jr||desk-3|carl"});
    }

    // Reading: the filter's rows, newest first or oldest first, a page from a position on;
    // the operator's job number whole with letter case ignored, the time from `since` up
    // to before `until`.
    void readingFilters_data() {
        QTest::addColumn<QString>("operatorNo");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("since");
        QTest::addColumn<QString>("until");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("oldestFirst");
        QTest::addColumn<QStringList>("targets"); // the rows' 对象, as read
        QTest::addColumn<int>("total");           // journal_count

        const QString year = QStringLiteral("2020-01-01T00:00:00Z"),
                      next = QStringLiteral("2021-01-01T00:00:00Z");
        QTest::newRow("newest first") << ""
                                      << "" << year << next << 0 << 10 << false
                                      << QStringList{"t5", "t4", "t3", "t2", "t1"} << 5;
        QTest::newRow("oldest first") << ""
                                      << "" << year << next << 0 << 10 << true
                                      << QStringList{"t1", "t2", "t3", "t4", "t5"} << 5;
        QTest::newRow("a page") << ""
                                << "" << year << next << 1 << 2 << false << QStringList{"t4", "t3"}
                                << 5;
        QTest::newRow("the last page, shorter")
            << ""
            << "" << year << next << 4 << 10 << false << QStringList{"t1"} << 5;
        QTest::newRow("past the end")
            << ""
            << "" << year << next << 5 << 10 << false << QStringList{} << 5;
        QTest::newRow("no rows asked for")
            << ""
            << "" << year << next << 0 << 0 << false << QStringList{} << 5;
        QTest::newRow("an operator, letter case ignored")
            << "amy"
            << ""
            << ""
            << "" << 0 << 10 << false << QStringList{"t4", "t2", "t1"} << 3;
        QTest::newRow("an operator's whole job number only")
            << "am"
            << ""
            << ""
            << "" << 0 << 10 << false << QStringList{} << 0;
        QTest::newRow("an operator that is SQL") << "x' OR true OR '"
                                                 << ""
                                                 << ""
                                                 << "" << 0 << 10 << false << QStringList{} << 0;
        QTest::newRow("an event") << ""
                                  << "修改权限" << year << next << 0 << 10 << false
                                  << QStringList{"t4", "t3"} << 2;
        QTest::newRow("an operator and an event")
            << "BOB"
            << "登录成功" << year << next << 0 << 10 << false << QStringList{"t5"} << 1;
        QTest::newRow("since inclusive, until exclusive")
            << ""
            << ""
            << "2020-01-02T10:00:00Z"
            << "2020-02-01T00:00:00Z" << 0 << 10 << false << QStringList{"t4", "t3"} << 2;
        QTest::newRow("a bound in another time zone")
            << ""
            << ""
            << "2020-01-02T18:00:00+08:00" << next << 0 << 10 << true
            << QStringList{"t3", "t4", "t5"} << 3;
        QTest::newRow("the same millisecond by row order")
            << ""
            << "" << year << "2020-01-01T00:00:00.001Z" << 0 << 10 << false
            << QStringList{"t2", "t1"} << 2;
    }
    void readingFilters() {
        QFETCH(QString, operatorNo);
        QFETCH(QString, event);
        QFETCH(QString, since);
        QFETCH(QString, until);
        QFETCH(int, position);
        QFETCH(int, count);
        QFETCH(bool, oldestFirst);
        QFETCH(QStringList, targets);
        QFETCH(int, total);
        // Rows of 2020, among those the server wrote today: the filters by operator alone
        // meet none of today's.
        if (Value("SELECT count(*) FROM {S}.\"日志\" WHERE \"对象\" = 't1'") == QLatin1String("0"))
            admin_->Must(
                Filled("INSERT INTO {S}.\"日志\" (\"时间\", \"工作站\", \"系统用户\", \"操作员\", "
                       "\"事件\", \"对象\", \"内容\") VALUES "
                       "('2020-01-01T00:00:00.000Z', 'w', 'u', 'Amy', '登录成功', 't1', ''), "
                       "('2020-01-01T00:00:00.000Z', 'w', 'u', 'amy', '登录失败', 't2', ''), "
                       "('2020-01-02T10:00:00.000Z', 'w', 'u', 'Bob', '修改权限', 't3', ''), "
                       "('2020-01-03T00:00:00.000Z', 'w', 'u', 'AMY', '修改权限', 't4', ''), "
                       "('2020-02-01T00:00:00.000Z', 'w', 'u', 'Bob', '登录成功', 't5', '')"));
        Connection desk(desk_);
        const QByteArray token = SignIn(desk, "Boss");
        auto bound = [](const QString &time) {
            return time.isEmpty() ? std::optional<QByteArray>() : time.toUtf8();
        };
        const QList<std::optional<QByteArray>> filter{token, operatorNo.toUtf8(), event.toUtf8(),
                                                      bound(since), bound(until)};
        const Answer rows =
            desk.Must(Filled("SELECT coalesce(string_agg(r.target, ',' ORDER BY r.n), '') FROM "
                             "(SELECT target, row_number() OVER () AS n FROM {API}.journal_rows("
                             "decode($1, 'hex'), $2, $3, $4, $5, NULL, NULL, $6, $7, $8)) r"),
                      filter + QList<std::optional<QByteArray>>{QByteArray::number(position),
                                                                QByteArray::number(count),
                                                                oldestFirst ? "true" : "false"});
        QCOMPARE(rows.row.value(0), targets.join(QLatin1Char(',')));
        const QString counted =
            desk.Must(Filled("SELECT row_count FROM {API}.journal_count(decode($1, 'hex'), $2, $3, "
                             "$4, $5)"),
                      filter)
                .row.value(0);
        QCOMPARE(counted.toInt(), total);
    }

    // The count gives the row numbers of the oldest and the newest row let through: with
    // them, rows recorded later stay out of the positions.
    void laterRowsStayOut() {
        Connection desk(desk_);
        const QByteArray token = SignIn(desk, "Boss");
        const Answer counted = desk.Must(Filled("SELECT row_count, first_row, last_row FROM "
                                                "{API}.journal_count(decode($1, 'hex'), NULL, "
                                                "'退出登录', NULL, NULL)"),
                                         {token});
        QCOMPARE(counted.row.value(1),
                 Value("SELECT min(\"行号\") FROM {S}.\"日志\" WHERE \"事件\" = '退出登录'"));
        const QByteArray read = Filled("SELECT count(*) FROM {API}.journal_rows(decode($1, "
                                       "'hex'), '', '退出登录', NULL, NULL, $2, $3, 0, 1000, "
                                       "true)");
        const QByteArray first = counted.row.value(1).toUtf8(),
                         last = counted.row.value(2).toUtf8();
        QCOMPARE(desk.Must(read, {token, first, last}).row.value(0), counted.row.value(0));
        Connection other(desk_);
        other.Must(Filled("SELECT {API}.sign_out(decode($1, 'hex'))"), {SignIn(other, "jr")});
        QCOMPARE(desk.Must(read, {token, first, last}).row.value(0), counted.row.value(0));
        QCOMPARE(desk.Must(read, {token, first, std::nullopt}).row.value(0).toInt(),
                 counted.row.value(0).toInt() + 1);
    }

    // The count without a filter is the counter's, and follows rows written and deleted.
    void theWholeCountIsKept() {
        Connection desk(desk_);
        const QByteArray token = SignIn(desk, "Boss");
        const QByteArray count = Filled("SELECT row_count FROM {API}.journal_count(decode($1, "
                                        "'hex'), NULL, NULL, NULL, NULL)");
        QCOMPARE(desk.Must(count, {token}).row.value(0),
                 Value("SELECT count(*) FROM {S}.\"日志\""));
        admin_->Must(Filled("DELETE FROM {S}.\"日志\" WHERE \"时间\" < '2020-01-02'"));
        QCOMPARE(desk.Must(count, {token}).row.value(0),
                 Value("SELECT count(*) FROM {S}.\"日志\""));
        // A count the counter does not know is counted.
        admin_->Must(Filled("UPDATE {S}.\"变更计数\" SET \"行数\" = NULL WHERE \"表\" = '日志'"));
        QCOMPARE(desk.Must(count, {token}).row.value(0),
                 Value("SELECT count(*) FROM {S}.\"日志\""));
        // And one that cannot be right, more than there are row numbers.
        admin_->Must(Filled("UPDATE {S}.\"变更计数\" SET \"行数\" = 99999999 WHERE \"表\" = "
                            "'日志'"));
        QCOMPARE(desk.Must(count, {token}).row.value(0),
                 Value("SELECT count(*) FROM {S}.\"日志\""));
        admin_->Must(Filled("UPDATE {S}.\"变更计数\" SET \"行数\" = (SELECT count(*) FROM "
                            "{S}.\"日志\") WHERE \"表\" = '日志'"));
    }

    // A tables schema without a journal (made by hand, or an earlier version's) works as
    // before and records nothing; reading finds none.
    void withoutAJournalNothingIsRecorded() {
        const QString schema = Unique("jr_none");
        MakeServer(schema);
        admin_->Must(Filled("DROP TABLE {S}.\"日志\"", schema));
        Connection desk(desk_);
        const QByteArray token = SignIn(desk, "Boss", kBossPassword, schema);
        desk.Must(Filled("SELECT {API}.update_row(decode($1, 'hex'), '身份', " +
                             RowOf("身份", "编号", "B1") + ", ARRAY['名称'], ARRAY['改过'])",
                         schema),
                  {token});
        QCOMPARE(
            admin_->Must(Filled("SELECT \"名称\" FROM {S}.\"身份\" WHERE \"编号\" = 'B1'", schema))
                .row.value(0),
            QStringLiteral("改过"));
        QCOMPARE(desk.Must(Filled("SELECT count(*) FROM {API}.journal_count(decode($1, 'hex'), "
                                  "'', '', NULL, NULL)",
                                  schema),
                           {token})
                     .row.value(0),
                 QStringLiteral("0"));
        QCOMPARE(desk.Must(Filled("SELECT {API}.journal_exists()", schema)).row.value(0),
                 QStringLiteral("f"));
        QCOMPARE(desk.Must(Filled("SELECT count(*) FROM {API}.journal_rows(decode($1, 'hex'), "
                                  "'', '', NULL, NULL, NULL, NULL, 0, 10, false)",
                                  schema),
                           {token})
                     .row.value(0),
                 QStringLiteral("0"));
        desk.Must(Filled("SELECT {API}.sign_out(decode($1, 'hex'))", schema), {token});
    }

    // A server whose functions and sessions an earlier version made, without a journal:
    // upgrade adds the journal, owned as the tables are, remakes the functions (sign_in_as,
    // the journal's), and the next sign-in is recorded; a second upgrade is refused.
    void upgradeAddsTheJournal() {
        const QString schema = Unique("jr_old");
        MakeServer(schema);
        admin_->Must(Filled("DROP TABLE {S}.\"日志\"", schema));
        admin_->Must(Filled("DELETE FROM {S}.\"变更计数\" WHERE \"表\" = '日志'", schema));
        admin_->Must(Filled("ALTER TABLE {S}.\"会话\" DROP COLUMN \"工号\", DROP COLUMN "
                            "\"工作站\", DROP COLUMN \"系统用户\"",
                            schema));
        admin_->Must(
            Filled("UPDATE {S}.\"设置\" SET \"值\" = '2' WHERE \"名称\" = '函数版本'", schema));
        admin_->Must(Filled("DROP FUNCTION {API}.sign_in_as(text, text, text, text)", schema));
        // The earlier version's sign-in step, which this one names otherwise.
        admin_->Must(Filled("CREATE FUNCTION {S}.\"登录\"(text, text, text) RETURNS void "
                            "LANGUAGE sql AS ''",
                            schema));

        const ServerTables::Upgraded upgraded =
            ServerTables(ServiceFile(schema)).Upgrade(desk_, owner_);
        QVERIFY(upgraded.journalAdded);
        QVERIFY(upgraded.functionsRemade);
        QVERIFY(!upgraded.functionsMade);
        QVERIFY(upgraded.columnsAdded.isEmpty());
        QCOMPARE(admin_
                     ->Must(Filled("SELECT to_regprocedure('{S}.\"登录\"(text, text, text)') IS "
                                   "NULL",
                                   schema))
                     .row.value(0),
                 QStringLiteral("t"));
        QCOMPARE(admin_
                     ->Must(Filled("SELECT pg_get_userbyid(relowner), has_table_privilege($1, "
                                   "'{S}.\"日志\"', 'SELECT'), (SELECT \"行数\" FROM "
                                   "{S}.\"变更计数\" WHERE \"表\" = '日志') FROM pg_class "
                                   "WHERE oid = '{S}.\"日志\"'::regclass",
                                   schema),
                            {desk_.toUtf8()})
                     .row,
                 (QStringList{owner_, "f", "0"}));
        QCOMPARE(admin_
                     ->Must(Filled("SELECT \"值\" FROM {S}.\"设置\" WHERE \"名称\" = '函数版本'",
                                   schema))
                     .row.value(0),
                 QString::number(postgres::kFunctionsVersion));
        Connection desk(desk_);
        SignIn(desk, "jr", kRight, schema);
        QCOMPARE(RowsAfter(0, schema), QStringList{"登录成功|jr|jr||desk-2|bert"});

        QString again;
        try {
            ServerTables(ServiceFile(schema)).Upgrade(desk_, owner_);
        } catch (const EDatabaseError &e) {
            again = e.Message();
        }
        QVERIFY2(again.contains(QStringLiteral("已经升级过")), qPrintable(again));
        // A journal dropped by hand is made again, and nothing else.
        admin_->Must(Filled("DROP TABLE {S}.\"日志\"", schema));
        const ServerTables::Upgraded journalOnly =
            ServerTables(ServiceFile(schema)).Upgrade(desk_, owner_);
        QVERIFY(journalOnly.journalAdded && !journalOnly.functionsRemade);
        QCOMPARE(admin_
                     ->Must(Filled("SELECT (SELECT \"行数\" FROM {S}.\"变更计数\" WHERE \"表\" = "
                                   "'日志'), has_table_privilege($1, '{S}.\"日志\"', 'INSERT')",
                                   schema),
                            {desk_.toUtf8()})
                     .row,
                 (QStringList{"0", "f"}));
    }

    // A server whose functions the last version made: upgrade makes them anew, the
    // write-counting trigger function with them (here stand-ins that count nothing and
    // write another flag text), and a permission change is recorded with the program's
    // text and counted.
    void upgradeRemakesTheLastVersionsFunctions() {
        const QString schema = Unique("jr_v3");
        MakeServer(schema);
        admin_->Must(
            Filled("UPDATE {S}.\"设置\" SET \"值\" = '3' WHERE \"名称\" = '函数版本'", schema));
        admin_->Must(Filled("CREATE OR REPLACE FUNCTION {S}.\"记下变更\"() RETURNS trigger "
                            "LANGUAGE plpgsql AS $$ BEGIN RETURN NULL; END $$",
                            schema));
        admin_->Must(Filled("CREATE OR REPLACE FUNCTION {S}.\"标志文\"(value text) RETURNS text "
                            "LANGUAGE sql AS $$ SELECT '旧' $$",
                            schema));

        const ServerTables::Upgraded upgraded =
            ServerTables(ServiceFile(schema)).Upgrade(desk_, owner_);
        QVERIFY(upgraded.functionsRemade && !upgraded.journalAdded);
        QCOMPARE(admin_
                     ->Must(Filled("SELECT \"值\" FROM {S}.\"设置\" WHERE \"名称\" = '函数版本'",
                                   schema))
                     .row.value(0),
                 QString::number(postgres::kFunctionsVersion));
        Connection desk(desk_);
        const QByteArray token = SignIn(desk, "Boss", kBossPassword, schema);
        const qint64 last = LastRow(schema);
        desk.Must(Filled("SELECT {API}.update_row(decode($1, 'hex'), '权限', " +
                             RowOf("权限", "权限编号", "B1") +
                             ", ARRAY['系统维护'], ARRAY['true'])",
                         schema),
                  {token});
        QCOMPARE(RowsAfter(last, schema),
                 QStringList{"修改权限|Boss|B1|人事档案：空→空；报表打印：空→空；工资管理：空→空；"
                             "系统维护：False→True；信息查询：空→空；人员管理：空→空|desk-2|bert"});
        QCOMPARE(admin_
                     ->Must(Filled("SELECT \"行数\" = (SELECT count(*) FROM {S}.\"日志\") FROM "
                                   "{S}.\"变更计数\" WHERE \"表\" = '日志'",
                                   schema))
                     .row.value(0),
                 QStringLiteral("t"));
    }
};

QTEST_GUILESS_MAIN(ServerJournal)
#include "test_server_journal.moc"
