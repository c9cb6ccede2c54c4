// renshi-admin and the journal: the tool's write commands each leave their record in the
// same transaction as the change, `journal` lists and chooses the rows and prints them
// for the terminal or as CSV, --prune-before deletes the old ones and records that, and
// init, demo, upgrade and list on directories with and without a journal. Run as a
// process on a temporary data directory; the journal is read back with SQL.

#include "../data/TableFixture.h"
#include "AdminRun.h"
#include "Journal.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Run = AdminRun;

// Runs the tool in a time zone eight hours east of UTC without summer time, so that local
// times read the same wherever the tests run. `asNobody`: as the unprivileged user
// "nobody" when the tests run as root, so that file modes apply to it.
Run AdminEast(const QStringList &args, const QByteArray &input = {}, bool asNobody = false) {
    AdminRunOptions options;
    options.input = input;
    options.asNobody = asNobody;
    options.env.insert("TZ", "CST-8");
    return RunAdmin(args, options);
}

QMap<QString, QByteArray> Snapshot(const QString &dir) {
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden)) {
        QFile file(dir + "/" + name);
        files[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    return files;
}

QString SystemUser() {
    const passwd *entry = getpwuid(geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

// A row for the journal as SQL values: 时间 (UTC), 操作员, 事件, 对象, 内容.
struct StoredRow {
    QString time, operatorNo, event, target, details;
};

QString Quoted(const QString &text) {
    return "'" + QString(text).replace("'", "''") + "'";
}

} // namespace

class AdminJournal : public QObject {
    Q_OBJECT

    QScopedPointer<QTemporaryDir> temp_;
    QString dir_;

    QString JournalPath() const { return dir_ + "/日志.db"; }

    // The journal's rows in table order as "操作员|事件|对象|内容".
    QStringList Records() const {
        return fixture::Column(JournalPath(), "SELECT 操作员 || '|' || 事件 || '|' || "
                                              "coalesce(对象, '') || '|' || coalesce(内容, '') "
                                              "FROM 日志 ORDER BY rowid");
    }

    // The four tables, the identity A1 and the operator bob.
    void Tables() {
        QCOMPARE(AdminEast({"init", dir_}).exitCode, 0);
        QCOMPARE(AdminEast({"add-identity", "--dir", dir_, "A1", "系统管理员"}).exitCode, 0);
        QCOMPARE(AdminEast({"add-operator", "--dir", dir_, "bob", "鲍勃", "A1", "系统管理员",
                            "--password-stdin"},
                           "Old-Pass-4821\n")
                     .exitCode,
                 0);
    }

    void Store(const QVector<StoredRow> &rows) {
        if (!QFile::exists(JournalPath()))
            CreateTableFile(dir_ + "/", JournalTable());
        for (const StoredRow &row : rows)
            fixture::Exec(JournalPath(),
                          QStringLiteral("INSERT INTO 日志 VALUES (%1, 'desk', 'clerk', %2, %3, "
                                         "%4, %5)")
                              .arg(Quoted(row.time), Quoted(row.operatorNo), Quoted(row.event),
                                   Quoted(row.target), Quoted(row.details)));
    }

    // Five rows in the order recorded: 时间 in UTC; local time is eight hours later.
    void FiveRows() {
        Store({{"2026-12-16T15:59:59.999Z", "Boss", "登录成功", "r1", ""},
               {"2026-12-16T16:00:00.000Z", "boss", "登录失败", "r2", "失败次数：1"},
               {"2026-12-17T00:30:00.000Z", "clerk", "修改权限", "r3", ""},
               {"2026-12-17T00:30:15.000Z", "renshi-admin", "新增工号", "r4", ""},
               {"2026-12-18T00:00:00.000Z", "Boss", "登录成功", "r5", ""}});
    }

    // The 对象 of each row `journal` printed, in its order, the header line checked.
    static QStringList Targets(const Run &run) {
        QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        if (lines.isEmpty() ||
            lines.takeFirst() != "时间\t工作站\t系统用户\t操作员\t事件\t对象\t内容")
            return {"<no header>"};
        QStringList targets;
        for (const QString &line : lines)
            targets << line.section('\t', 5, 5);
        return targets;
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

    // Each write command leaves exactly one record, the tool's, naming what it changed;
    // a refused one leaves none.
    void writeCommandsLeaveTheirRecord_data() {
        QTest::addColumn<QStringList>("args"); // "@" is the directory
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("record"); // "事件|对象|内容"; empty: none
        const QByteArray pw = "New-Pass-7319\n";
        QTest::newRow("add-operator")
            << QStringList{"add-operator", "--dir", "@",          "Eve",
                           "伊芙",         "a1",    "系统管理员", "--password-stdin"}
            << pw << "新增工号|Eve|姓名：伊芙；身份：a1 系统管理员";
        QTest::newRow("add-operator, refused: job number taken")
            << QStringList{"add-operator", "--dir", "@",          "BOB",
                           "伊芙",         "A1",    "系统管理员", "--password-stdin"}
            << pw << "";
        QTest::newRow("passwd, the job number as stored")
            << QStringList{"passwd", "--dir", "@", "BOB", "--password-stdin"} << pw
            << "重设口令|bob|";
        QTest::newRow("passwd --must-change")
            << QStringList{"passwd", "--dir", "@", "bob", "--no-password", "--must-change"}
            << QByteArray() << "重设口令|bob|";
        QTest::newRow("passwd, refused: no such operator")
            << QStringList{"passwd", "--dir", "@", "nobody", "--password-stdin"} << pw << "";
        QTest::newRow("unlock") << QStringList{"unlock", "--dir", "@", "Bob"} << QByteArray()
                                << "解锁工号|bob|";
        QTest::newRow("add-identity") << QStringList{"add-identity", "--dir", "@", "B1", "来宾"}
                                      << QByteArray() << "新增身份|B1|名称：来宾";
        QTest::newRow("add-identity, refused: number taken")
            << QStringList{"add-identity", "--dir", "@", "a1", "来宾"} << QByteArray() << "";
        QTest::newRow("set-permissions, a new row")
            << QStringList{"set-permissions", "--dir", "@", "B1", "人事档案=True", "工资管理=False"}
            << QByteArray()
            << "修改权限|B1|人事档案：空→True；报表打印：空→空；工资管理：空→False；"
               "系统维护：空→空；信息查询：空→空；人员管理：空→空";
        QTest::newRow("set-permissions, the row there, the number as stored")
            << QStringList{"set-permissions", "--dir", "@", "a1", "系统维护=空", "人员管理=True"}
            << QByteArray()
            << "修改权限|A1|人事档案：True→True；报表打印：空→空；工资管理：空→空；"
               "系统维护：True→空；信息查询：空→空；人员管理：False→True";
    }
    void writeCommandsLeaveTheirRecord() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(QString, record);
        Tables();
        QCOMPARE(AdminEast({"set-permissions", "--dir", dir_, "A1", "人事档案=True",
                            "系统维护=True", "人员管理=False"})
                     .exitCode,
                 0);
        const QStringList before = Records();
        args.replaceInStrings(QRegularExpression("^@$"), dir_);
        const Run run = AdminEast(args, input);
        QCOMPARE(run.exitCode, record.isEmpty() ? 1 : 0);
        QStringList added = Records().mid(before.size());
        QCOMPARE(added, record.isEmpty() ? QStringList() : QStringList{"renshi-admin|" + record});
        if (record.isEmpty())
            return;
        // Who and where: the time in UTC with milliseconds, the host, the system user.
        const QStringList where =
            fixture::Column(JournalPath(), "SELECT 时间 || '|' || 工作站 || '|' || 系统用户 FROM "
                                           "日志 ORDER BY rowid DESC LIMIT 1");
        QCOMPARE(where.size(), 1);
        const QStringList parts = where.first().split('|');
        QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$")
                     .match(parts.value(0))
                     .hasMatch(),
                 qPrintable(where.first()));
        QCOMPARE(parts.value(1), QSysInfo::machineHostName());
        QCOMPARE(parts.value(2), SystemUser());
    }

    // A journal that is there but cannot be written refuses the change with it: the
    // table is left as it was and the message names the journal.
    void writeRefusedWhenTheJournalIsReadOnly_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("add-operator")
            << QStringList{"add-operator", "--dir", "@",          "eve",
                           "伊芙",         "A1",    "系统管理员", "--no-password"}
            << QByteArray();
        QTest::newRow("passwd") << QStringList{"passwd", "--dir", "@", "bob", "--password-stdin"}
                                << QByteArray("New-Pass-7319\n");
        QTest::newRow("unlock") << QStringList{"unlock", "--dir", "@", "bob"} << QByteArray();
        QTest::newRow("add-identity")
            << QStringList{"add-identity", "--dir", "@", "B1", "来宾"} << QByteArray();
        QTest::newRow("set-permissions")
            << QStringList{"set-permissions", "--dir", "@", "A1", "人事档案=True"} << QByteArray();
        QTest::newRow("upgrade") << QStringList{"upgrade", "--dir", "@"} << QByteArray();
        QTest::newRow("journal --prune-before")
            << QStringList{"journal", "--dir", "@", "--prune-before", "2026-01-01"} << QByteArray();
    }
    void writeRefusedWhenTheJournalIsReadOnly() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        Tables();
        if (args.first() == "upgrade") // an earlier version's personnel table
            fixture::Exec(dir_ + "/人员.db", "ALTER TABLE 人员 DROP COLUMN 最近工作站");
        // The tool may write every file but the journal, and the directory.
        QVERIFY(QFile::setPermissions(dir_, QFileDevice::Permissions(0x7777)));
        for (const QString &name : QDir(dir_).entryList(QDir::Files))
            QVERIFY(QFile::setPermissions(dir_ + "/" + name, QFileDevice::Permissions(0x6666)));
        QVERIFY(QFile::setPermissions(JournalPath(), QFileDevice::Permissions(0x4444)));
        args.replaceInStrings(QRegularExpression("^@$"), dir_);
        const auto before = Snapshot(dir_);
        const Run run = AdminEast(args, input, true);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("日志"), qPrintable(run.err));
        QCOMPARE(Snapshot(dir_), before);
    }

    // Oldest first; --since inclusive, --until
    // exclusive, each a local date, date and time, or UTC with Z; the operator's job
    // number ignoring letter case, the event whole.
    void journalChoosesTheRows_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("targets");
        QTest::newRow("all") << QStringList{} << QStringList{"r1", "r2", "r3", "r4", "r5"};
        QTest::newRow("since a date: local midnight on")
            << QStringList{"--since", "2026-12-17"} << QStringList{"r2", "r3", "r4", "r5"};
        QTest::newRow("until a date: before local midnight")
            << QStringList{"--until", "2026-12-17"} << QStringList{"r1"};
        QTest::newRow("since inclusive, until exclusive, to the minute and the second")
            << QStringList{"--since", "2026-12-17T08:30", "--until", "2026-12-17T08:30:15"}
            << QStringList{"r3"};
        QTest::newRow("since to the second")
            << QStringList{"--since=2026-12-17T08:30:15"} << QStringList{"r4", "r5"};
        QTest::newRow("UTC") << QStringList{"--since", "2026-12-17T00:30Z", "--until",
                                            "2026-12-18Z"}
                             << QStringList{"r3", "r4"};
        QTest::newRow("operator, letter case ignored")
            << QStringList{"--operator", "BOSS"} << QStringList{"r1", "r2", "r5"};
        QTest::newRow("operator, the whole job number")
            << QStringList{"--operator", "Bos"} << QStringList{};
        QTest::newRow("event") << QStringList{"--event", "登录成功"} << QStringList{"r1", "r5"};
        QTest::newRow("all of them")
            << QStringList{"--operator", "boss", "--event", "登录成功", "--since", "2026-12-17"}
            << QStringList{"r5"};
    }
    void journalChoosesTheRows() {
        QFETCH(QStringList, options);
        QFETCH(QStringList, targets);
        FiveRows();
        const Run run = AdminEast(QStringList{"journal", "--dir", dir_} + options);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(Targets(run), targets);
        QCOMPARE(run.err, QString());
    }

    // Command lines the journal command does not take: exit 2, nothing read.
    void journalUsageErrors_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("message");
        const QString notATime = "--since 的“%1”不是时间：请写 2026-12-17、2026-12-17T08:30 或 "
                                 "2026-12-17T08:30:15（本地时间，末尾加 Z 为协调世界时）";
        for (const char *text : {"2026-13-01", "2026-02-30", "2026-12-17T8:30", "2026-12-17 08:30",
                                 "2026-12-17T24:00", "yesterday", "2026-12-17T08:30:15.123"})
            QTest::newRow(text) << QStringList{"--since", text} << notATime.arg(text);
        QTest::newRow("until not a time")
            << QStringList{"--until", "17.12.2026"} << "--until 的“17.12.2026”不是时间";
        QTest::newRow("since not before until")
            << QStringList{"--since", "2026-12-17", "--until", "2026-12-17"}
            << "--since 的时间须早于 --until 的";
        QTest::newRow("empty operator") << QStringList{"--operator", ""} << "--operator 的工号为空";
        QTest::newRow("no event") << QStringList{"--event"} << "--event 后面缺少事件";
        QTest::newRow("prune and a filter")
            << QStringList{"--prune-before", "2026-01-01", "--csv"}
            << "--prune-before 不和 --since、--until、--operator、--event、--csv 一起用";
        QTest::newRow("prune, not a date")
            << QStringList{"--prune-before", "soon"} << "--prune-before 的“soon”不是时间";
        QTest::newRow("an argument")
            << QStringList{"all"} << "参数个数不对\n用法：renshi-admin journal ";
    }
    void journalUsageErrors() {
        QFETCH(QStringList, options);
        QFETCH(QString, message);
        FiveRows();
        const auto before = Snapshot(dir_);
        const Run run = AdminEast(QStringList{"journal", "--dir", dir_} + options);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.startsWith("renshi-admin: " + message), qPrintable(run.err));
        QCOMPARE(run.bytes, QByteArray());
        QCOMPARE(Snapshot(dir_), before);
    }

    // Values as they reach the terminal: escaped as list escapes them, so that each row is
    // one line of seven cells; as CSV: RFC 4180 with a header, marked UTF-8, and no cell
    // a spreadsheet would run as a formula.
    void journalPrintsOddValues_data() {
        QTest::addColumn<bool>("csv");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("terminal")
            << false
            << QByteArray("时间\t工作站\t系统用户\t操作员\t事件\t对象\t内容\n"
                          "2026-12-17 08:30:00.123\tdesk\tclerk\t=1+2\t登录失败\ta,b\t"
                          "say \"hi\"\\nnext\\tline\\e[2J\\\\\n"
                          "2026-12-17 09:00:00.000\tdesk\tclerk\t-x\t登录成功\t@y\t\n");
        QTest::newRow("csv") << true
                             << QByteArray(
                                    "\xEF\xBB\xBF时间,工作站,系统用户,操作员,事件,对象,内容\r\n"
                                    "2026-12-17 08:30:00.123,desk,clerk,'=1+2,登录失败,\"a,b\","
                                    "\"say \"\"hi\"\"\nnext\tline\x1b[2J\\\"\r\n"
                                    "2026-12-17 09:00:00.000,desk,clerk,'-x,登录成功,'@y,\r\n");
    }
    void journalPrintsOddValues() {
        QFETCH(bool, csv);
        QFETCH(QByteArray, expected);
        Store({{"2026-12-17T00:30:00.123Z", "=1+2", "登录失败", "a,b",
                "say \"hi\"\nnext\tline\x1b[2J\\"},
               {"2026-12-17T01:00:00.000Z", "-x", "登录成功", "@y", ""}});
        QStringList args{"journal", "--dir", dir_};
        if (csv)
            args << "--csv";
        const Run run = AdminEast(args);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.bytes, expected);
    }

    // --prune-before deletes the rows older than the moment and nothing else, and records
    // that in the journal; a moment still to come is refused with nothing deleted.
    void pruneBefore_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QString>("record"); // empty: refused
        QTest::newRow("a local date") << "2026-12-17" << QStringList{"r2", "r3", "r4", "r5"}
                                      << "清理日志|@|行数：1；早于：2026-12-16T16:00:00.000Z";
        QTest::newRow("a UTC time") << "2026-12-17T00:30:15Z" << QStringList{"r4", "r5"}
                                    << "清理日志|@|行数：3；早于：2026-12-17T00:30:15.000Z";
        QTest::newRow("nothing that old")
            << "2020-01-01" << QStringList{"r1", "r2", "r3", "r4", "r5"}
            << "清理日志|@|行数：0；早于：2019-12-31T16:00:00.000Z";
        // Two days on: still to come in every time zone.
        QTest::newRow("to come") << QDate::currentDate().addDays(2).toString(Qt::ISODate)
                                 << QStringList{} << "";
    }
    void pruneBefore() {
        QFETCH(QString, before);
        QFETCH(QStringList, kept);
        QFETCH(QString, record);
        FiveRows();
        const auto files = Snapshot(dir_);
        const Run run = AdminEast({"journal", "--dir", dir_, "--prune-before", before});
        if (record.isEmpty()) {
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(run.err.contains("将来"), qPrintable(run.err));
            QCOMPARE(Snapshot(dir_), files);
            return;
        }
        QCOMPARE(run.exitCode, 0);
        QStringList rows = Records();
        QCOMPARE(rows.takeLast(), "renshi-admin|" + record.replace("@", dir_ + "/"));
        QStringList targets;
        for (const QString &row : rows)
            targets << row.section('|', 2, 2);
        QCOMPARE(targets, kept);
    }

    // init and demo make the journal with the tables; init refuses a directory that has
    // any of the four, an earlier version's three included, and says what adds the
    // journal there; upgrade adds it once, and list says whether it is there.
    void theJournalMade_data() {
        QTest::addColumn<QStringList>("present"); // made first by hand
        QTest::addColumn<QStringList>("args");    // "@" is the directory
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        const QStringList three{"人员", "身份", "权限"};
        QTest::newRow("init") << QStringList{} << QStringList{"init", "@"} << 0
                              << "建好 人员.db、身份.db、权限.db、日志.db";
        QTest::newRow("init, an earlier version's tables")
            << three << QStringList{"init", "@"} << 1
            << "里已有 人员.db、身份.db、权限.db；init 不覆盖已有的表，什么也没有建"
               "（早先版本的表可用 renshi-admin upgrade 加上日志表）";
        QTest::newRow("init, only the journal")
            << QStringList{"日志"} << QStringList{"init", "@"} << 1
            << "里已有 日志.db；init 不覆盖已有的表，什么也没有建\n";
        QTest::newRow("demo") << QStringList{} << QStringList{"demo", "@"} << 0 << "建好演示数据";
        QTest::newRow("demo, an earlier version's tables")
            << three << QStringList{"demo", "@"} << 0 << "建好演示数据";
        QTest::newRow("upgrade, an earlier version's tables")
            << three << QStringList{"upgrade", "--dir", "@"} << 0 << "建好日志表 日志.db";
    }
    void theJournalMade() {
        QFETCH(QStringList, present);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        const QVector<TableDef> tables = AllTables() << JournalTable();
        for (const QString &stem : present) {
            for (const TableDef &def : tables) {
                if (def.stem == stem)
                    CreateTableFile(dir_ + "/", def);
            }
        }
        const auto before = Snapshot(dir_);
        args.replaceInStrings(QRegularExpression("^@$"), dir_);
        const Run run = AdminEast(args);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2((exitCode == 0 ? run.out : run.err).contains(said), qPrintable(run.out + run.err));
        if (exitCode != 0) {
            QCOMPARE(Snapshot(dir_), before);
            return;
        }
        // The journal's layout, indexes and mode, as every table file's.
        QStringList columns;
        for (const ColumnDef &column : JournalTable().columns)
            columns << column.name;
        QCOMPARE(fixture::Column(JournalPath(), "SELECT name FROM pragma_table_info('日志')"),
                 columns);
        QCOMPARE(fixture::Column(JournalPath(), "SELECT count(*) FROM sqlite_master WHERE "
                                                "type = 'index' AND sql IS NOT NULL"),
                 QStringList{"3"});
        struct stat status {};
        QCOMPARE(stat(QFile::encodeName(JournalPath()).constData(), &status), 0);
        QCOMPARE(status.st_mode & 0777, mode_t(0600));

        // Run again, upgrade finds the journal there and writes nothing.
        const auto made = Snapshot(dir_);
        const Run again = AdminEast({"upgrade", "--dir", dir_});
        QCOMPARE(again.exitCode, 0);
        QVERIFY2(again.out.contains("日志.db 已有，不用添加"), qPrintable(again.out));
        QCOMPARE(Snapshot(dir_), made);
        const Run list = AdminEast({"list", "--dir", dir_});
        QCOMPARE(list.exitCode, 0);
        QVERIFY2(list.out.contains(QStringLiteral("日志.db（%1 行，renshi-admin journal 列出各行）")
                                       .arg(Records().size())),
                 qPrintable(list.out));
    }

    // What each making command records: demo its rows, upgrade what it added.
    void makingCommandsRecord_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("records");
        QTest::newRow("init") << QStringList{"init", "@"} << QStringList{};
        QTest::newRow("demo")
            << QStringList{"demo", "@"}
            << QStringList{
                   "新增身份|A1|名称：系统管理员",
                   "新增身份|B1|名称：人事专员",
                   "新增身份|C1|名称：普通职员",
                   "修改权限|A1|人事档案：空→True；报表打印：空→True；工资管理：空→True；"
                   "系统维护：空→True；信息查询：空→True；人员管理：空→True",
                   "修改权限|B1|人事档案：空→True；报表打印：空→True；工资管理：空→False；"
                   "系统维护：空→False；信息查询：空→True；人员管理：空→True",
                   "修改权限|C1|人事档案：空→False；报表打印：空→False；工资管理：空→False；"
                   "系统维护：空→False；信息查询：空→True；人员管理：空→False",
                   "新增工号|admin|姓名：李明；身份：A1 系统管理员",
                   "新增工号|hr01|姓名：王芳；身份：B1 人事专员",
                   "新增工号|emp01|姓名：张伟；身份：C1 普通职员"};
        QTest::newRow("upgrade, an earlier version's personnel table")
            << QStringList{"upgrade", "--dir", "@"}
            << QStringList{
                   "升级表|@|新表：日志；新列：须改口令、失败次数、锁定至、最近登录、最近工作站"};
    }
    void makingCommandsRecord() {
        QFETCH(QStringList, args);
        QFETCH(QStringList, records);
        if (args.first() == "upgrade") {
            TableDef personnel = PersonnelTable();
            personnel.columns.resize(personnel.columns.size() - AccountStateColumns().size());
            CreateTableFile(dir_ + "/", personnel);
            CreateTableFile(dir_ + "/", IdentityTable());
            CreateTableFile(dir_ + "/", PermissionTable());
        }
        args.replaceInStrings(QRegularExpression("^@$"), dir_);
        QCOMPARE(AdminEast(args).exitCode, 0);
        QStringList expected;
        for (const QString &record : records)
            expected << "renshi-admin|" + QString(record).replace("|@|", "|" + dir_ + "/|");
        QCOMPARE(Records(), expected);
    }

    // A folder longer than 对象 keeps its end, the part that tells folders apart.
    void aLongFolderKeepsItsEnd() {
        const QString deep = dir_ + "/" + QString(40, QChar(0x6863)) + "/最后一层";
        QVERIFY(QDir().mkpath(deep));
        QCOMPARE(AdminEast({"init", deep}).exitCode, 0);
        QCOMPARE(AdminEast({"journal", "--dir", deep, "--prune-before", "2026-01-01"}).exitCode, 0);
        const QString target = fixture::Column(deep + "/日志.db", "SELECT 对象 FROM 日志").value(0);
        QVERIFY2(target.startsWith("…") && target.endsWith("档档档/最后一层/"), qPrintable(target));
        // As long as the column lets it be, counted as the column counts (GB18030 bytes).
        QStringEncoder gb18030("GB18030");
        QCOMPARE(QByteArray(gb18030.encode(target)).size(), 64);
    }

    // A directory an earlier version made works as before; list names upgrade, journal
    // refuses with that message, and neither makes the journal.
    void withoutAJournal() {
        CreateTableFile(dir_ + "/", PersonnelTable());
        CreateTableFile(dir_ + "/", IdentityTable());
        CreateTableFile(dir_ + "/", PermissionTable());
        QCOMPARE(AdminEast({"add-identity", "--dir", dir_, "A1", "系统管理员"}).exitCode, 0);
        const Run list = AdminEast({"list", "--dir", dir_});
        QCOMPARE(list.exitCode, 0);
        QVERIFY2(list.out.endsWith("日志表不存在；renshi-admin upgrade 可以添加\n"),
                 qPrintable(list.out));
        const Run journal = AdminEast({"journal", "--dir", dir_});
        QCOMPARE(journal.exitCode, 1);
        QVERIFY2(journal.err.contains("upgrade"), qPrintable(journal.err));
        QVERIFY(!QFile::exists(JournalPath()));
    }

    // The rows are read a page at a time: none is lost or repeated across the pages.
    void journalReadsEveryPage() {
        CreateTableFile(dir_ + "/", JournalTable());
        fixture::Exec(JournalPath(),
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                      "1234) INSERT INTO 日志 SELECT strftime('%Y-%m-%dT%H:%M:%f', "
                      "'2026-01-01', '+' || i || ' seconds') || 'Z', 'desk', 'clerk', 'boss', "
                      "'登录成功', 'r' || i, '' FROM n");
        const Run run = AdminEast({"journal", "--dir", dir_, "--csv"});
        QCOMPARE(run.exitCode, 0);
        const QStringList records = run.out.split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(records.size(), 1 + 1234);
        for (int i = 1; i <= 1234; ++i)
            QCOMPARE(records[i].section(',', 5, 5), QStringLiteral("r%1").arg(i));
    }
};

QTEST_GUILESS_MAIN(AdminJournal)
#include "test_admin_journal.moc"
