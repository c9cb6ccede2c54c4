// renshi-admin on the account state of the personnel table (须改口令, 失败次数, 锁定至,
// 最近登录, 最近工作站): upgrade of table files made without it, unlock, --must-change,
// the warning for a weak password, and what list shows. Run as a process on a temporary
// data directory, the way an administrator runs it; what it stored is read back with SQL.

#include "../data/TableFixture.h"
#include "AdminRun.h"
#include "CopyForOthers.h"
#include "Journal.h"
#include "Password.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

namespace {

using Run = AdminRun;

// Every file's bytes, to show that a refused or needless run changed nothing.
QMap<QString, QByteArray> Snapshot(const QString &dir) {
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden)) {
        QFile file(dir + "/" + name);
        files[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    return files;
}

// The personnel table's layout with only the first `kept` of the account state's columns:
// 0 is the layout of the versions before the account state.
TableDef PersonnelWith(int kept) {
    TableDef def = PersonnelTable();
    def.columns.resize(def.columns.size() - AccountStateColumns().size() + kept);
    return def;
}

const QString kStrong = QStringLiteral("Tq8#vLm2!pZr");

} // namespace

class AdminAccounts : public QObject {
    Q_OBJECT

    QScopedPointer<QTemporaryDir> temp_;
    QString dir_;

    QString People() const { return dir_ + "/人员.db"; }

    // The three tables, the personnel table with `kept` of the account state's columns,
    // the identity A1, and the operators Boss (with a password) and Clerk (without).
    void Tables(int kept) {
        CreateTableFile(dir_, PersonnelWith(kept));
        CreateTableFile(dir_, IdentityTable());
        CreateTableFile(dir_, PermissionTable());
        QCOMPARE(Admin({"add-identity", "--dir", dir_, "A1", "系统管理员"}).exitCode, 0);
        QCOMPARE(Admin({"add-operator", "--dir", dir_, "Boss", "老板", "A1", "系统管理员",
                        "--password-stdin"},
                       kStrong.toUtf8() + "\n")
                     .exitCode,
                 0);
        QCOMPARE(Admin({"add-operator", "--dir", dir_, "Clerk", "职员", "A1", "系统管理员",
                        "--no-password"})
                     .exitCode,
                 0);
    }
    // Both operators locked out by failed sign-ins, Boss also asked for a new password.
    void LockBoth() {
        fixture::Exec(People(), "UPDATE 人员 SET 失败次数 = 20, 锁定至 = "
                                "'2999-01-01T00:00:00.000Z', 须改口令 = (编号 = 'Boss')");
    }
    // "须改口令 失败次数 锁定至" of `jobNo`'s row as the file stores them (SQL quote()).
    QString State(const QString &jobNo) const {
        return fixture::Column(People(), QStringLiteral("SELECT quote(须改口令) || ' ' || "
                                                        "quote(失败次数) || ' ' || quote(锁定至) "
                                                        "FROM 人员 WHERE 编号 = '%1'")
                                             .arg(jobNo))
            .value(0, "<no such row>");
    }
    QString HashOf(const QString &jobNo) const {
        return fixture::Column(People(), QStringLiteral("SELECT coalesce(口令, '') FROM 人员 "
                                                        "WHERE 编号 = '%1'")
                                             .arg(jobNo))
            .value(0, "<no such row>");
    }
    // Every row's default columns, to show that an upgrade keeps them as they were.
    QStringList DefaultColumns() const {
        return fixture::Column(People(), "SELECT 编号 || '|' || coalesce(口令, '') || '|' || "
                                         "姓名 || '|' || 密级编号 || '|' || 密级名称 "
                                         "FROM 人员 ORDER BY rowid");
    }
    QStringList ColumnNames() const {
        return fixture::Column(People(), "SELECT name FROM pragma_table_info('人员')");
    }

private slots:
    void initTestCase() {
        QVERIFY2(QFileInfo(AdminPath()).isExecutable(), qPrintable(AdminPath() + " not built"));
    }
    void init() {
        temp_.reset(new QTemporaryDir);
        QVERIFY(temp_->isValid());
        dir_ = temp_->path();
    }

    // A personnel table made without (some of) the account state's columns works with
    // the tool as before; upgrade adds what it lacks at its end and nothing else, and a
    // second run finds nothing to do and writes nothing.
    void upgradeAddsTheMissingColumns_data() {
        QTest::addColumn<int>("kept");
        QTest::addColumn<QString>("said");
        QTest::newRow("an earlier version's table")
            << 0 << "中加上账户状态列：须改口令、失败次数、锁定至、最近登录、最近工作站\n";
        QTest::newRow("some of them made by hand")
            << 2 << "中加上账户状态列：锁定至、最近登录、最近工作站\n";
        QTest::newRow("today's table") << 5 << "人员.db 已有全部账户状态列，不用升级\n";
    }
    void upgradeAddsTheMissingColumns() {
        QFETCH(int, kept);
        QFETCH(QString, said);
        Tables(kept);
        const QStringList rows = DefaultColumns();
        const QString index = fixture::Column(People(), "SELECT sql FROM sqlite_master WHERE "
                                                        "type = 'index'")
                                  .join('|');
        auto before = Snapshot(dir_);
        before.remove("人员.db");

        const Run run = Admin({"upgrade", "--dir", dir_});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.endsWith(said), qPrintable(run.out + run.err));
        QStringList names;
        for (const ColumnDef &column : PersonnelTable().columns)
            names << column.name;
        QCOMPARE(ColumnNames(), names);
        QCOMPARE(DefaultColumns(), rows);
        QCOMPARE(fixture::Column(People(), "SELECT sql FROM sqlite_master WHERE type = 'index'")
                     .join('|'),
                 index);
        if (kept == 0)
            QCOMPARE(State("Boss"), QStringLiteral("NULL NULL NULL"));
        auto after = Snapshot(dir_);
        const QByteArray upgraded = after.take("人员.db");
        QVERIFY(!after.take("日志.db").isEmpty()); // the journal these tables lacked
        QCOMPARE(after, before);

        const Run again = Admin({"upgrade", "--dir", dir_});
        QCOMPARE(again.exitCode, 0);
        QVERIFY2(again.out.contains("不用升级"), qPrintable(again.out));
        QCOMPARE(Snapshot(dir_).value("人员.db"), upgraded);
        // The columns work at once.
        QCOMPARE(Admin({"unlock", "--dir", dir_, "boss"}).exitCode, 0);
    }

    // What upgrade cannot change it refuses with the file named, changing nothing.
    void upgradeRefusesWhatItCannotChange_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("said");
        QTest::newRow("read-only file") << "read-only"
                                        << "人员.db 是只读的，无法写入";
        QTest::newRow("no table file") << "text"
                                       << "不是数据表文件";
        QTest::newRow("no personnel table in it") << "other table"
                                                  << "中没有数据表 '人员'";
        QTest::newRow("no file") << "missing"
                                 << "人员.db' 不存在";
    }
    void upgradeRefusesWhatItCannotChange() {
        QFETCH(QString, fault);
        QFETCH(QString, said);
        Tables(0);
        if (fault == "read-only") {
            QVERIFY(QFile::setPermissions(dir_, QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ExeOwner | QFile::ReadOther |
                                                    QFile::ExeOther));
            QVERIFY(QFile::setPermissions(People(), QFile::ReadOwner | QFile::ReadOther));
        } else if (fault == "text") {
            QFile file(People());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("no table here\n");
        } else if (fault == "other table") {
            QVERIFY(QFile::remove(People()));
            fixture::Exec(People(), "CREATE TABLE 职员 (编号 VARCHAR(10))");
        } else {
            QVERIFY(QFile::remove(People()));
        }
        const auto before = Snapshot(dir_);
        const Run run = Admin({"upgrade", "--dir", dir_}, {}, fault == "read-only");
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(said), qPrintable(run.err));
        QCOMPARE(Snapshot(dir_), before);
    }

    // unlock clears the count and the wait of the first operator with the job number,
    // letter case ignored, and of nobody else; without the columns it says what adds them.
    void unlockClearsTheLock_data() {
        QTest::addColumn<int>("kept");
        QTest::addColumn<QString>("jobNo");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::newRow("as stored")
            << 5 << "Boss" << 0 << "已解锁操作员 Boss：失败次数已清零（原为 20），锁定已解除\n";
        QTest::newRow("other letter case")
            << 5 << "BOSS" << 0 << "已解锁操作员 Boss：失败次数已清零（原为 20），锁定已解除\n";
        QTest::newRow("no such operator") << 5 << "Bos" << 1 << "没有工号为 Bos 的操作员";
        QTest::newRow("without the columns")
            << 0 << "Boss" << 1
            << "人员.db 缺少账户状态列（须改口令、失败次数、锁定至、最近登录、最近工作站），"
               "没有失败次数和锁定可清；renshi-admin upgrade 可以加上；什么也没有改";
        QTest::newRow("without the count alone")
            << 1 << "Boss" << 1
            << "人员.db 缺少账户状态列（失败次数、锁定至、最近登录、最近工作站），"
               "没有失败次数和锁定可清";
    }
    void unlockClearsTheLock() {
        QFETCH(int, kept);
        QFETCH(QString, jobNo);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        Tables(kept);
        if (kept == 5)
            LockBoth();
        const QString locked = QStringLiteral("0 20 '2999-01-01T00:00:00.000Z'");
        const auto before = Snapshot(dir_);
        const Run run = Admin({"unlock", "--dir", dir_, jobNo});
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2((exitCode == 0 ? run.out : run.err).contains(said), qPrintable(run.err));
        if (exitCode != 0) {
            QCOMPARE(Snapshot(dir_), before);
            return;
        }
        QCOMPARE(State("Boss"), QStringLiteral("1 0 NULL")); // the new password still asked for
        QCOMPARE(State("Clerk"), locked);
    }

    // add-operator keeps 工号管理's value rules: refused before a password is asked for
    // (the typed one is never read), with the window's text, and nothing is stored.
    void addOperatorKeepsTheWindowsRules_data() {
        QTest::addColumn<QStringList>("fields"); // job number, name, identity number and name
        QTest::addColumn<QString>("said");
        QTest::newRow("name outside GBK")
            << QStringList{"z01", "张𠀀", "A1", "系统管理员"} << "姓名含有 GBK 以外的字符!";
        QTest::newRow("job number outside GBK")
            << QStringList{"z𠀀", "张三", "A1", "系统管理员"} << "工号含有 GBK 以外的字符!";
        QTest::newRow("job number of spaces")
            << QStringList{"  ", "张三", "A1", "系统管理员"} << "工号不能为空!";
        QTest::newRow("tab in the name")
            << QStringList{"z01", "张\t三", "A1", "系统管理员"} << "姓名含有不能保存的字符!";
        QTest::newRow("identity name cut by its width")
            << QStringList{"z01", "张三", "A1", QString(21, 'n')}
            << "密级名称太长，最多 20 个字节!";
    }
    void addOperatorKeepsTheWindowsRules() {
        QFETCH(QStringList, fields);
        QFETCH(QString, said);
        Tables(5);
        const auto before = Snapshot(dir_);
        const Run run =
            Admin(QStringList{"add-operator", "--dir", dir_, "--force", "--password-stdin", "--"}
                      << fields,
                  kStrong.toUtf8() + "\n");
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(said + "；什么也没有改"), qPrintable(run.err));
        QCOMPARE(Snapshot(dir_), before);
    }

    // The tool's --as sign-in is the login window's: each failure counted and recorded,
    // the fifth starting a wait that refuses even the right password unchecked.
    void signInKeepsTheLimitOnFailures() {
        Tables(5);
        CreateTableFile(dir_, JournalTable());
        const QStringList list{"list", "--dir", dir_, "--as", "boss", "--password-stdin"};
        for (int attempt = 1; attempt <= 5; ++attempt) {
            const Run wrong = Admin(list, "Wrong-pass-1\n");
            QCOMPARE(wrong.exitCode, 1);
            QVERIFY2(wrong.err.contains("工号 boss 的口令不正确"), qPrintable(wrong.err));
        }
        QCOMPARE(State("Boss").section(' ', 1, 1), QStringLiteral("5"));
        const Run right = Admin(list, kStrong.toUtf8() + "\n");
        QCOMPARE(right.exitCode, 1);
        QVERIFY2(right.err.contains("工号 boss 口令错误次数过多，请"), qPrintable(right.err));
        QCOMPARE(fixture::Column(dir_ + "/日志.db", "SELECT 事件 || '|' || 操作员 FROM 日志 "
                                                    "ORDER BY 时间, rowid"),
                 QStringList(5, "登录失败|boss") << "登录受限|boss");
    }

    // set-permissions leaves someone able to enter 系统维护 where someone could, as 工号管理
    // and the permission window do; the identity's letter case is ignored as at sign-in.
    void setPermissionsKeepsAMaintainer_data() {
        QTest::addColumn<QStringList>("change");    // the number and its assignments
        QTest::addColumn<bool>("secondMaintainer"); // B1 and its operator may enter too
        QTest::addColumn<bool>("refused");
        QTest::newRow("the last one's flag off")
            << QStringList{"A1", "系统维护=False"} << false << true;
        QTest::newRow("other letter case")
            << QStringList{"a1", "系统维护=False", "人事档案=True"} << false << true;
        QTest::newRow("another may still enter")
            << QStringList{"A1", "系统维护=False"} << true << false;
        QTest::newRow("no value lets in") << QStringList{"A1", "系统维护=空"} << false << false;
        QTest::newRow("another flag") << QStringList{"A1", "人事档案=False"} << false << false;
        QTest::newRow("an identity nobody has")
            << QStringList{"C1", "系统维护=False"} << false << false;
    }
    void setPermissionsKeepsAMaintainer() {
        QFETCH(QStringList, change);
        QFETCH(bool, secondMaintainer);
        QFETCH(bool, refused);
        Tables(5);
        QCOMPARE(Admin({"set-permissions", "--dir", dir_, "A1", "系统维护=True"}).exitCode, 0);
        if (secondMaintainer) {
            QCOMPARE(Admin({"add-identity", "--dir", dir_, "B1", "副管理员"}).exitCode, 0);
            QCOMPARE(Admin({"set-permissions", "--dir", dir_, "B1", "系统维护=True"}).exitCode, 0);
            QCOMPARE(Admin({"add-operator", "--dir", dir_, "Vice", "副手", "B1", "副管理员",
                            "--no-password"})
                         .exitCode,
                     0);
        }
        const auto before = Snapshot(dir_);
        const Run run = Admin(QStringList{"set-permissions", "--dir", dir_} << change);
        QCOMPARE(run.exitCode, refused ? 1 : 0);
        if (refused) {
            QVERIFY2(run.err.contains("至少要保留一个能进入系统维护的工号!；什么也没有改"),
                     qPrintable(run.err));
            QCOMPARE(Snapshot(dir_), before);
        }
    }

    // --must-change asks for a new password at the next sign-in; a password set without it
    // asks for none (the administrator chose it). Either way the failed sign-ins counted
    // against the old password are cleared. A table without "须改口令" refuses the option
    // and works as before without it.
    void mustChange_data() {
        QTest::addColumn<int>("kept");
        QTest::addColumn<QStringList>("args"); // after the command: "@" is the directory
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("jobNo"); // whose state is then
        QTest::addColumn<QString>("state"); // empty: not looked at
        const QStringList add{"add-operator", "--dir", "@", "new01", "新人", "A1", "系统管理员"};
        const QStringList passwd{"passwd", "--dir", "@", "boss"};
        QTest::newRow("add-operator --must-change")
            << 5
            << (QStringList(add) << "--password-stdin"
                                 << "--must-change")
            << 0 << "已添加操作员 new01，下次登录时须设置新口令\n"
            << "new01"
            << "1 0 NULL";
        QTest::newRow("add-operator")
            << 5 << (QStringList(add) << "--password-stdin") << 0 << "已添加操作员 new01\n"
            << "new01"
            << "0 0 NULL";
        QTest::newRow("passwd --must-change")
            << 5
            << (QStringList(passwd) << "--password-stdin"
                                    << "--must-change")
            << 0 << "已修改操作员 Boss 的口令，下次登录时须设置新口令\n"
            << "Boss"
            << "1 0 NULL";
        QTest::newRow("passwd") << 5 << (QStringList(passwd) << "--password-stdin") << 0
                                << "已修改操作员 Boss 的口令\n"
                                << "Boss"
                                << "0 0 NULL";
        QTest::newRow("passwd --no-password --must-change")
            << 5
            << (QStringList(passwd) << "--no-password"
                                    << "--must-change")
            << 0 << "已清除操作员 Boss 的口令，下次登录时须设置新口令\n"
            << "Boss"
            << "1 0 NULL";
        const QString refused = "人员.db 缺少账户状态列（须改口令、失败次数、锁定至、最近登录、"
                                "最近工作站），记不下须改口令；renshi-admin upgrade 可以加上；"
                                "什么也没有改";
        QTest::newRow("add-operator --must-change without the columns")
            << 0
            << (QStringList(add) << "--password-stdin"
                                 << "--must-change")
            << 1 << refused << "new01"
            << "";
        QTest::newRow("passwd --must-change without the columns")
            << 0
            << (QStringList(passwd) << "--password-stdin"
                                    << "--must-change")
            << 1 << refused << "Boss"
            << "";
        QTest::newRow("passwd without the columns")
            << 0 << (QStringList(passwd) << "--password-stdin") << 0 << "已修改操作员 Boss 的口令\n"
            << "Boss"
            << "";
    }
    void mustChange() {
        QFETCH(int, kept);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        QFETCH(QString, jobNo);
        QFETCH(QString, state);
        Tables(kept);
        if (kept == 5)
            LockBoth();
        args.replaceInStrings(QRegularExpression("^@$"), dir_);
        const QString password = "New-Pass-7319";
        const QString oldHash = HashOf("Boss");
        const auto before = Snapshot(dir_);
        const Run run = Admin(args, password.toUtf8() + "\n");
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2((exitCode == 0 ? run.out : run.err).contains(said), qPrintable(run.out + run.err));
        if (exitCode != 0) {
            QCOMPARE(Snapshot(dir_), before);
            return;
        }
        if (!state.isEmpty())
            QCOMPARE(State(jobNo), state);
        const QString hash = HashOf(jobNo);
        if (args.contains("--no-password"))
            QCOMPARE(hash, QString());
        else
            QVERIFY(hash != oldHash && VerifyPassword(hash, password));
        if (kept == 5)
            QCOMPARE(State("Clerk"), QStringLiteral("0 20 '2999-01-01T00:00:00.000Z'"));
    }

    // A password the windows would refuse is stored all the same, with a warning naming
    // the rule it breaks; the password itself is shown nowhere.
    void weakPasswordWarnedButStored_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("refusal"); // empty: no warning
        QTest::newRow("too short") << "passwd"
                                   << "x7#Q"
                                   << "新口令至少要 8 个字符!";
        QTest::newRow("holds the job number") << "passwd"
                                              << "my-BOSS-key-42"
                                              << "新口令太容易被猜到，请换一个!";
        QTest::newRow("guessable") << "passwd"
                                   << "password"
                                   << "新口令太容易被猜到，请换一个!";
        QTest::newRow("holds the name, new operator") << "add-operator"
                                                      << "新人新人新人abc"
                                                      << "新口令太容易被猜到，请换一个!";
        QTest::newRow("strong") << "passwd" << kStrong << "";
        QTest::newRow("strong, new operator") << "add-operator" << kStrong << "";
    }
    void weakPasswordWarnedButStored() {
        QFETCH(QString, command);
        QFETCH(QString, password);
        QFETCH(QString, refusal);
        Tables(5);
        const bool adding = command == "add-operator";
        const QStringList args =
            adding ? QStringList{"add-operator", "--dir", dir_,         "new01",
                                 "新人",         "A1",    "系统管理员", "--password-stdin"}
                   : QStringList{"passwd", "--dir", dir_, "Boss", "--password-stdin"};
        const Run run = Admin(args, password.toUtf8() + "\n");
        QCOMPARE(run.exitCode, 0);
        QVERIFY(VerifyPassword(HashOf(adding ? "new01" : "Boss"), password));
        if (refusal.isEmpty())
            QCOMPARE(run.err, QString());
        else
            QCOMPARE(run.err, QStringLiteral("renshi-admin: 注意：这个口令较弱（%1），已照样存下\n")
                                  .arg(refusal));
        QVERIFY(!run.out.contains(password) && !run.err.contains(password));
    }

    // list shows each operator's state, escaped as every value is, marks a locked account,
    // and says when the table lacks some of the columns.
    void listShowsTheAccountState_data() {
        QTest::addColumn<int>("kept");
        QTest::addColumn<QString>("update"); // SQL on the personnel table first
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("notShown");
        const QString noColumns = "（人员.db 缺少账户状态列";
        QTest::newRow("locked, odd workstation name")
            << 5
            << "UPDATE 人员 SET 失败次数 = 20, 最近登录 = '2026-12-17T15:32:36.123Z', 最近工作站 = "
               "'desk' || char(27) || '[2J' WHERE 编号 = 'Boss'"
            << QStringList{"编号=Boss  口令=（已设）  姓名=老板  密级编号=A1  密级名称=系统管理员  "
                           "须改口令=False  失败次数=20  锁定至=  "
                           "最近登录=2026-12-17T15:32:36.123Z  最近工作站=desk\\e[2J  "
                           "（已锁定，renshi-admin unlock 可解锁）"}
            << QStringList{noColumns};
        QTest::newRow("waiting, not locked")
            << 5
            << "UPDATE 人员 SET 失败次数 = 19, 锁定至 = '2999-01-01T00:00:00.000Z', 须改口令 = 1"
            << QStringList{"须改口令=True  失败次数=19  锁定至=2999-01-01T00:00:00.000Z"}
            << QStringList{"已锁定", noColumns};
        QTest::newRow("an earlier version's table")
            << 0 << ""
            << QStringList{"人员.db（2 行）\n  （人员.db "
                           "缺少账户状态列（须改口令、失败次数、锁定至、"
                           "最近登录、最近工作站），renshi-admin upgrade 可以加上）\n",
                           "密级名称=系统管理员\n"}
            << QStringList{"须改口令="};
        QTest::newRow("some made by hand")
            << 3 << ""
            << QStringList{"（人员.db 缺少账户状态列（最近登录、最近工作站），renshi-admin upgrade "
                           "可以加上）",
                           "锁定至=\n"}
            << QStringList{"最近登录="};
    }
    void listShowsTheAccountState() {
        QFETCH(int, kept);
        QFETCH(QString, update);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, notShown);
        Tables(kept);
        if (!update.isEmpty())
            fixture::Exec(People(), update);
        const Run run = Admin({"list", "--dir", dir_});
        QCOMPARE(run.exitCode, 0);
        for (const QString &text : shown)
            QVERIFY2(run.out.contains(text), qPrintable(run.out));
        for (const QString &text : notShown)
            QVERIFY2(!run.out.contains(text), qPrintable(run.out));
        QVERIFY(!run.out.contains(QChar(0x1b)));
    }
};

QTEST_GUILESS_MAIN(AdminAccounts)
#include "test_admin_accounts.moc"
