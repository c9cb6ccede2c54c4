// renshi-admin import-legacy run as a process on directories of the earlier system
// written by pxlib: what it writes, the in-place move, all or nothing at every step, and
// the refusals that leave every file as it was.

#include "AdminRun.h"
#include "Journal.h"
#include "OldTables.h"
#include "Password.h"
#include "Schema.h"
#include "Table.h"
#include "TreeSnapshot.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
extern "C" {
#include <paradox.h>
}

namespace {

QVector<OldOperator> Operators() {
    return {{"A01", QStringLiteral("旧口令1"), QStringLiteral("张三"), "A1",
             QStringLiteral("系统管理员")},
            {"b02", "", QStringLiteral("李四"), "B2", QStringLiteral("人事专员")},
            {"a01", "second", QStringLiteral("王五"), "B2", QStringLiteral("人事专员")}};
}

QString Cell(TTable &table, int row, const QString &column) {
    for (int c = 0; c < table.FieldCount(); ++c) {
        if (table.ColumnName(c) == column)
            return table.DisplayText(row, c);
    }
    return QStringLiteral("<no column>");
}

std::unique_ptr<TTable> Opened(const QString &directory, const TableDef &def) {
    auto table = std::make_unique<TTable>(def.stem);
    table->SetDatabaseName(directory);
    table->SetTableName(def.FileName());
    table->Open();
    return table;
}

// The journal's rows as "操作员|事件|对象|内容", oldest first.
QStringList Records(const QString &directory) {
    QStringList records;
    for (const JournalRow &row : OpenJournal(directory, {})->Rows(0, 100, true))
        records << QStringList{row.operatorNo, row.event, row.target, row.details}.join('|');
    return records;
}

// The record of an import from `oldDirectory` of the tables now in `directory`.
QString ImportRecord(const QString &oldDirectory, const QString &directory) {
    return QStringLiteral("renshi-admin|导入旧表|%1/|人员：%2；身份：%3；权限：%4")
        .arg(oldDirectory)
        .arg(Opened(directory, PersonnelTable())->RecordCount())
        .arg(Opened(directory, IdentityTable())->RecordCount())
        .arg(Opened(directory, PermissionTable())->RecordCount());
}

} // namespace

class TestImport : public QObject {
    Q_OBJECT

private slots:
    void importsAllThreeTables();
    void inPlaceMovesTheOldFilesAside_data();
    void inPlaceMovesTheOldFilesAside();
    void failureAtAnyStepLeavesTheDirectory_data();
    void failureAtAnyStepLeavesTheDirectory();
    void refusals_data();
    void refusals();
    void replaceMovesRenshisOwnTablesAside();
    void interruptLeavesTheDirectory();
};

void TestImport::importsAllThreeTables() {
    QTemporaryDir old, data;
    QVERIFY(WriteOldTables(old.path(), Operators()));
    const AdminRun run = RunAdmin({"import-legacy", old.path(), "--dir", data.path()});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains(QStringLiteral("人员.db：3 行，2 个口令已散列")),
             qPrintable(run.out));
    QVERIFY2(run.out.contains(QStringLiteral("另外保留的列：入职 DATE")), qPrintable(run.out));
    QVERIFY2(run.out.contains(QStringLiteral("第 3 行的编号“a01”与第 1 行只差字母大小写")),
             qPrintable(run.out));

    auto people = Opened(data.path(), PersonnelTable());
    QCOMPARE(people->RecordCount(), 3);
    QCOMPARE(Cell(*people, 0, Col::Name), QStringLiteral("张三"));
    QCOMPARE(Cell(*people, 2, Col::JobNo), QStringLiteral("a01")); // old row order
    QCOMPARE(Cell(*people, 1, QStringLiteral("入职")), QStringLiteral("2001-09-02"));
    QVERIFY(VerifyPassword(Cell(*people, 0, Col::Password), QStringLiteral("旧口令1")));
    QVERIFY(!VerifyPassword(Cell(*people, 0, Col::Password), QStringLiteral("旧口令")));
    QCOMPARE(Cell(*people, 1, Col::Password), QString()); // no password stays none
    QVERIFY(VerifyPassword(Cell(*people, 2, Col::Password), QStringLiteral("second")));
    // The old passwords were kept in clear text: each operator with one must choose a new
    // one. The account state follows the default columns, before the old further ones.
    QVERIFY2(
        run.out.contains(QStringLiteral("这 2 个操作员的口令原以明文保存，下次登录时须设置新口令")),
        qPrintable(run.out));
    QStringList state;
    for (int row = 0; row < 3; ++row)
        state << Cell(*people, row, Col::MustChange) + QLatin1Char('/') +
                     Cell(*people, row, Col::Failures) + QLatin1Char('/') +
                     Cell(*people, row, Col::WaitUntil);
    QCOMPARE(state, (QStringList{"True/0/", "False/0/", "True/0/"}));
    QCOMPARE(people->Fields(PersonnelTable().columns.size()).FieldName(), QStringLiteral("入职"));

    auto permissions = Opened(data.path(), PermissionTable());
    QCOMPARE(permissions->RecordCount(), 2);
    QStringList flags;
    for (int c = 0; c < 7; ++c)
        flags << permissions->DisplayText(1, c);
    QCOMPARE(flags, (QStringList{"B2", "True", "False", "", "False", "True", ""}));
    auto identities = Opened(data.path(), IdentityTable());
    QCOMPARE(Cell(*identities, 1, QStringLiteral("名称")), QStringLiteral("人事专员"));

    // The clear text is written nowhere: not in the tables, not left in the directory.
    for (const QString &name : QDir(data.path()).entryList(QDir::Files | QDir::Hidden)) {
        QFile file(data.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY2(!bytes.contains(QStringLiteral("旧口令1").toUtf8()) && !bytes.contains("second"),
                 qPrintable(name));
    }
    QCOMPARE(QDir(data.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{"人员.db", "日志.db", "权限.db", "身份.db"}));
    // A new journal comes along, holding the import's record.
    QCOMPARE(Records(data.path()), QStringList{ImportRecord(old.path(), data.path())});
}

void TestImport::inPlaceMovesTheOldFilesAside_data() {
    QTest::addColumn<QStringList>("companions"); // beside the tables, moved with them
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("tables only") << QStringList() << QStringList();
    QTest::newRow("every kind of companion")
        << QStringList{"人员.MB", "人员.X02", "人员.Y02", "人员.VAL",
                       "人员.TV", "身份.px",  "权限.tv",  "PARADOX.NET"}
        << QStringList();
    QTest::newRow("the old engine's lock files, with --force")
        << QStringList{"PDOXUSRS.LCK", "PARADOX.LCK", "人员.LCK"} << QStringList{"--force"};
}

void TestImport::inPlaceMovesTheOldFilesAside() {
    QFETCH(QStringList, companions);
    QFETCH(QStringList, arguments);
    QTemporaryDir site;
    QVERIFY(WriteOldTables(site.path(), Operators()));
    for (const QString &name : companions) {
        QFile file(site.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8() + " of the old tables");
    }
    const QMap<QString, QByteArray> before = Snapshot(site.path());
    // The site's other files are not the old tables': they stay where they are.
    const QStringList others{"renshi", "人员名单.txt", "身份证.db.bak"};
    for (const QString &name : others) {
        QFile file(site.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not of the old tables");
    }
    const AdminRun run =
        RunAdmin(QStringList{"import-legacy", site.path(), "--dir", site.path()} + arguments);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QStringList folders = QDir(site.path()).entryList({QStringLiteral("旧表-*")}, QDir::Dirs);
    QCOMPARE(folders.size(), 1);
    QVERIFY2(run.out.contains(folders.first()), qPrintable(run.out));
    // Every old file, byte for byte, in the folder; nothing else there.
    QCOMPARE(Snapshot(site.filePath(folders.first())), before);
    auto people = Opened(site.path(), PersonnelTable());
    QCOMPARE(people->RecordCount(), 3);
    QStringList expected = QStringList{"人员.db", "日志.db", "权限.db", "身份.db"} + others;
    expected.sort();
    QStringList files = QDir(site.path()).entryList(QDir::Files);
    files.sort();
    QCOMPARE(files, expected);
}

void TestImport::failureAtAnyStepLeavesTheDirectory_data() {
    QTest::addColumn<QString>("step");
    for (const char *step : {"读 人员", "建 身份", "写 权限", "存 权限", "建备份目录",
                             "移走 权限.db", "放入 人员", "放入 权限"})
        QTest::newRow(step) << QString::fromUtf8(step);
}

void TestImport::failureAtAnyStepLeavesTheDirectory() {
    QFETCH(QString, step);
    QTemporaryDir site;
    QVERIFY(WriteOldTables(site.path(), Operators()));
    const QMap<QString, QByteArray> before = Snapshot(site.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("RENSHI_IMPORT_FAIL_AT", step);
    const AdminRun run = RunAdmin({"import-legacy", site.path(), "--dir", site.path()}, env);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(step), qPrintable(run.err));
    QCOMPARE(Snapshot(site.path()), before);
}

void TestImport::refusals_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("old engine's lock file") << "lock"
                                            << "PDOXUSRS.LCK";
    QTest::newRow("renshi's own tables there") << "own"
                                               << "--replace";
    QTest::newRow("default column missing") << "missing"
                                            << "缺少列“密级名称”";
    QTest::newRow("default column of the wrong type") << "type"
                                                      << "列“口令”是短整型 (S)";
    QTest::newRow("a column named like the account state's")
        << "state"
        << "列“失败次数”与本系统的账户状态列同名";
    QTest::newRow("text not GBK") << "gbk"
                                  << "第 1 行的 '姓名' 列：不是有效的 GBK 文字";
    QTest::newRow("old directory missing") << "nodir"
                                           << "不存在";
    QTest::newRow("damaged table") << "damaged"
                                   << "已损坏";
}

void TestImport::refusals() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir old, data;
    QVERIFY(WriteOldTables(old.path(), Operators()));
    QString from = old.path();
    const auto alpha = [](const char *name, int width) {
        return PxColumn{Gbk(QString::fromUtf8(name)), pxfAlpha, width};
    };
    if (kind == "lock") {
        QFile lock(old.filePath("PDOXUSRS.LCK"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
    } else if (kind == "own") {
        QVERIFY(RunAdmin({"init", data.path()}).exitCode == 0);
    } else if (kind == "missing") {
        QVERIFY(WriteOldPersonnel(
            old.path(),
            {alpha("编号", 10), alpha("口令", 20), alpha("姓名", 20), alpha("密级编号", 10)}, {}));
    } else if (kind == "type") {
        QVERIFY(WriteOldPersonnel(old.path(),
                                  {alpha("编号", 10),
                                   {Gbk(QStringLiteral("口令")), pxfShort, 2},
                                   alpha("姓名", 20),
                                   alpha("密级编号", 10),
                                   alpha("密级名称", 20)},
                                  {}));
    } else if (kind == "state") {
        QVERIFY(WriteOldPersonnel(old.path(),
                                  {alpha("编号", 10),
                                   alpha("口令", 20),
                                   alpha("姓名", 20),
                                   alpha("密级编号", 10),
                                   alpha("密级名称", 20),
                                   {Gbk(QStringLiteral("失败次数")), pxfShort, 2}},
                                  {}));
    } else if (kind == "gbk") {
        QVERIFY(WriteOldPersonnel(
            old.path(),
            {alpha("编号", 10), alpha("口令", 20), alpha("姓名", 20), alpha("密级编号", 10),
             alpha("密级名称", 20)},
            {{PxRaw{"A01"}, PxRaw{"pw"}, PxRaw{"\xFF\xFE"}, PxRaw{"A1"}, PxRaw{"x"}}}));
    } else if (kind == "nodir") {
        from = old.filePath("无此目录");
    } else if (kind == "damaged") {
        QFile table(old.filePath(QStringLiteral("权限.db")));
        QVERIFY(table.open(QIODevice::ReadWrite));
        table.seek(0x06);
        table.write("\x09\x00\x00\x00", 4); // nine records claimed
    }
    const QMap<QString, QByteArray> oldBefore = Snapshot(old.path());
    const QMap<QString, QByteArray> dataBefore = Snapshot(data.path());
    const AdminRun run = RunAdmin({"import-legacy", from, "--dir", data.path()});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(Snapshot(old.path()), oldBefore);
    QCOMPARE(Snapshot(data.path()), dataBefore);
}

void TestImport::replaceMovesRenshisOwnTablesAside() {
    QTemporaryDir old, data;
    QVERIFY(WriteOldTables(old.path(), Operators()));
    QCOMPARE(RunAdmin({"init", data.path()}).exitCode, 0);
    QMap<QString, QByteArray> own = Snapshot(data.path());
    own.remove("日志.db"); // the directory's journal stays, and records the import
    const AdminRun run = RunAdmin({"import-legacy", old.path(), "--dir", data.path(), "--replace"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QStringList folders = QDir(data.path()).entryList({QStringLiteral("旧表-*")}, QDir::Dirs);
    QCOMPARE(folders.size(), 1);
    QCOMPARE(Snapshot(data.filePath(folders.first())), own);
    QCOMPARE(Opened(data.path(), PersonnelTable())->RecordCount(), 3);
    QCOMPARE(Records(data.path()), QStringList{ImportRecord(old.path(), data.path())});
}

// Ctrl+C while the passwords are being hashed: the tool ends with an error and the
// directory is as it was.
void TestImport::interruptLeavesTheDirectory() {
    QTemporaryDir site;
    QVector<OldOperator> many;
    for (int i = 0; i < 60; ++i)
        many.append({QStringLiteral("P%1").arg(i), QStringLiteral("pw%1").arg(i), "n", "A1", "x"});
    QVERIFY(WriteOldTables(site.path(), many));
    const QMap<QString, QByteArray> before = Snapshot(site.path());
    QProcess process;
    process.start(AdminPath(), {"import-legacy", site.path(), "--dir", site.path()});
    QVERIFY(process.waitForStarted());
    QTest::qWait(1000);
    QVERIFY2(process.state() == QProcess::Running, process.readAllStandardError().constData());
    ::kill(pid_t(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains(QStringLiteral("已中断")));
    QCOMPARE(Snapshot(site.path()), before);
}

QTEST_GUILESS_MAIN(TestImport)
#include "test_import.moc"
