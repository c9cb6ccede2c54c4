// The files behind the table objects: the default layout and its creation, files made
// by hand, files that cannot be opened (each with the engine's own message, the file
// left as it was), files that cannot be written, and the data directory.

#include "DataDirectory.h"
#include "Exceptions.h"
#include "Schema.h"
#include "Table.h"
#include "TableFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The result is the Open failure's message, or the empty text if Open succeeded. Tests can then
// compare the exact text.
QString OpenError(TTable &table) {
    try {
        table.Open();
    } catch (const EDatabaseError &e) {
        return e.Message();
    }
    return QString();
}

// The result is true only when chattr ran, exited normally and returned 0. It is false when the
// tool is missing or the file system refuses the flag.
bool Chattr(const QString &flag, const QString &path) {
    QProcess process;
    process.start(QStringLiteral("chattr"), {flag, path});
    return process.waitForFinished() && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Makes a file immutable for the test's lifetime. chmod does not stop root, this does.
class Immutable {
public:
    // set_ records whether +i took hold, so the destructor clears only a flag this object set.
    explicit Immutable(QString path) : path_(std::move(path)) {
        set_ = Chattr(QStringLiteral("+i"), path_);
    }
    // The flag is cleared on destruction, so the temporary directory can delete the file
    // afterwards.
    ~Immutable() {
        if (set_)
            Chattr(QStringLiteral("-i"), path_);
    }
    bool IsSet() const { return set_; }

private:
    QString path_;
    bool set_ = false;
};
} // namespace

class TableFiles : public QObject {
    Q_OBJECT

private:
    // init replaces this before every test. Destroying the previous QTemporaryDir removes that
    // directory and everything in it.
    std::unique_ptr<QTemporaryDir> dir_;

    QString Path(const QString &name) const { return dir_->filePath(name); }
    // The table is built but not opened. The database name always ends in '/'.
    std::unique_ptr<TTable> Table(const QString &tableName) {
        auto t = std::make_unique<TTable>(QStringLiteral("Table1"));
        t->SetDatabaseName(dir_->path() + QLatin1Char('/'));
        t->SetTableName(tableName);
        return t;
    }

private slots:
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }

    void defaultLayout_data() {
        // table is an index into AllTables: 0 for 人员, 1 for 身份 and 2 for 权限.
        QTest::addColumn<int>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("indexed");
        QTest::newRow("人员") << 0 << QStringList{"编号",     "口令",      "姓名",     "密级编号",
                                                  "密级名称", "须改口令",  "失败次数", "锁定至",
                                                  "最近登录", "最近工作站"}
                              << "编号";
        QTest::newRow("身份") << 1 << QStringList{"编号", "名称"} << "编号";
        QTest::newRow("权限") << 2 << QStringList{"权限编号", "人事档案", "报表打印", "工资管理",
                                                  "系统维护", "信息查询", "人员管理"}
                              << "权限编号";
    }
    void defaultLayout() {
        QFETCH(int, table);
        QFETCH(QStringList, columns);
        QFETCH(QString, indexed);
        const TableDef def = AllTables().at(table);
        CreateTableFile(dir_->path(), def);
        auto t = Table(def.FileName());
        t->Open();
        QStringList names;
        for (int i = 0; i < t->FieldCount(); ++i)
            names << t->Fields(i).FieldName();
        QCOMPARE(names, columns);
        QCOMPARE(t->RecordCount(), 0);
        // There is exactly one index, on the key column and with NOCASE. This matches the
        // loCaseInsensitive lookups used elsewhere, where 'a1' finds 'A1'.
        const QStringList index =
            fixture::Column(Path(def.FileName()),
                            QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index'"));
        QCOMPARE(index.size(), 1);
        QVERIFY2(index.first().contains(indexed) && index.first().contains("COLLATE NOCASE"),
                 qPrintable(index.first()));
        if (def.stem == QStringLiteral("权限")) {
            // In 权限, the six columns after the key at position 0 are all booleans.
            for (int i = 1; i <= 6; ++i)
                QCOMPARE(t->Fields(i).DataType(), TFieldType::ftBoolean);
            // "权限编号" is as wide as the identity table's "编号".
            QCOMPARE(t->Fields(0).Size(), 10);
        }
        if (def.stem == QStringLiteral("人员")) {
            QCOMPARE(t->FieldByName(Col::Password).Size(), 128);
            // The account state: a flag, a count read as text of any length, two times.
            QCOMPARE(t->FieldByName(Col::MustChange).DataType(), TFieldType::ftBoolean);
            QCOMPARE(t->FieldByName(Col::Failures).DataType(), TFieldType::ftString);
            // A size of 0 marks text of any length, not a width of zero.
            QCOMPARE(t->FieldByName(Col::Failures).Size(), 0);
            QCOMPARE(t->FieldByName(Col::WaitUntil).Size(), 24);
            QCOMPARE(t->FieldByName(Col::LastWorkstation).Size(), 64);
        }
    }

    void createRefusesAnExistingFile() {
        const QString path = Path(QStringLiteral("人员.db"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("keep me");
        }
        // The file already exists, so creation throws and the file keeps its bytes "keep me".
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, CreateTableFile(dir_->path(), PersonnelTable()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep me"));
        // A missing directory: an error, and nothing made.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                                 CreateTableFile(Path(QStringLiteral("nope")), IdentityTable()));
        // Creating into a missing directory throws and does not create that directory.
        QVERIFY(!QFileInfo::exists(Path(QStringLiteral("nope"))));
    }

    // Files made with the sqlite3 shell: other letter case in types, further columns,
    // no index, a column named rowid.
    void handMadeFiles() {
        fixture::Exec(
            Path(QStringLiteral("权限.db")),
            QStringLiteral("CREATE TABLE 权限 (权限编号 varchar(12), 人事档案 boolean, "
                           "报表打印 BOOL, 工资管理 BOOLEAN, 系统维护 BOOLEAN, 信息查询 "
                           "BOOLEAN, 人员管理 BOOLEAN, 备注 TEXT, rowid TEXT);"
                           "INSERT INTO 权限 VALUES ('L1', 1, 0, NULL, 1, 1, 1, 'x', 'r');"
                           "INSERT INTO 权限 VALUES ('L2', 0, 0, 0, 0, 0, 0, 'y', 's');"));
        // The table is opened by the bare name 权限, and the test expects it to open 权限.db.
        auto t = Table(QStringLiteral("权限"));
        t->Open();
        // All nine columns are shown, including 备注 and the user's own column named rowid.
        QCOMPARE(t->FieldCount(), 9);
        QVERIFY(t->Locate(QStringLiteral("权限编号"), QStringLiteral("l2"), loCaseInsensitive));
        QCOMPARE(t->Fields(7).AsString(), QStringLiteral("y"));
        // Fields(8) is the user's rowid column with its text 's', not the row number.
        QCOMPARE(t->Fields(8).AsString(), QStringLiteral("s"));
        t->Edit();
        // This writes "True" into 工资管理 of the L2 row found above.
        t->Fields(3).SetAsString(QStringLiteral("True"));
        t->Post();
        // First moves to L1, whose 工资管理 is NULL and reads as empty text.
        t->First();
        QCOMPARE(t->Fields(3).AsString(), QString());
        // On disk, L1 stays NULL and L2 now holds 1. The edit reached the right row even though
        // the name rowid is taken by a column; _rowid_ still means the row number.
        QCOMPARE(fixture::Column(Path(QStringLiteral("权限.db")),
                                 QStringLiteral("SELECT 工资管理 FROM 权限 ORDER BY _rowid_")),
                 QStringList({"<null>", "1"}));
    }

    // A permission table with only six columns: position 6 is past the last one.
    void sixColumnPermissionTable() {
        fixture::Exec(Path(QStringLiteral("权限.db")),
                      QStringLiteral("CREATE TABLE 权限 (权限编号 VARCHAR(10), a BOOLEAN, "
                                     "b BOOLEAN, c BOOLEAN, d BOOLEAN, e BOOLEAN);"));
        auto t = Table(QStringLiteral("权限"));
        t->Open();
        try {
            t->Fields(6).AsString();
            QFAIL("Fields(6) of six columns");
        } catch (const EListError &e) {
            // The list error names the out-of-range position. Valid positions here are 0 to 5.
            QCOMPARE(e.Message(), QStringLiteral("列表索引越界 (6)"));
        }
    }

    void aMissingColumn() {
        fixture::Exec(Path(QStringLiteral("人员.db")),
                      QStringLiteral("CREATE TABLE 人员 (编号 VARCHAR(10), 姓名 VARCHAR(20));"
                                     "INSERT INTO 人员 VALUES ('A1', '甲');"));
        auto t = Table(QStringLiteral("人员.db"));
        t->Open();
        // Locate still works on a column that does exist.
        QVERIFY(t->Locate(Col::JobNo, QStringLiteral("a1"), loCaseInsensitive));
        try {
            // FieldByName throws with the object's name in the message. FindField returns nullptr
            // for the same column instead of throwing.
            t->FieldByName(Col::Password);
            QFAIL("a missing column was found");
        } catch (const EDatabaseError &e) {
            QCOMPARE(e.Message(), QStringLiteral("Table1: 未发现字段 '口令'"));
        }
        QCOMPARE(t->FindField(Col::Password), nullptr);
    }

    // Files that cannot be opened: the engine's message, naming the file, without the
    // object's name; the object stays closed and the file is untouched.
    void openFailures_data() {
        QTest::addColumn<QByteArray>("content"); // "<none>": no file; "<dir>": a directory
        QTest::addColumn<QString>("message");    // %1 stands for the file's path
        QTest::newRow("missing file") << QByteArray("<none>") << "表文件 '%1' 不存在";
        QTest::newRow("not a database")
            << QByteArray("这不是数据表，只是文字。\n" + QByteArray(600, 'x'))
            << "文件 '%1' 不是数据表文件";
        QTest::newRow("empty file has no table")
            << QByteArray() << "表文件 '%1' 中没有数据表 '人员'";
        QTest::newRow("a directory") << QByteArray("<dir>") << "无法打开表文件 '%1'";
    }
    void openFailures() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString path = Path(QStringLiteral("人员.db"));
        if (content == "<dir>") {
            // A directory carries the file's name, so the path exists but is not a file.
            QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("人员.db")));
        } else if (content != "<none>") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        // The digest before opening is compared afterwards to show that the failed open changed
        // nothing.
        const QByteArray before = fixture::Digest(path);
        auto t = Table(QStringLiteral("人员.db"));
        QCOMPARE(OpenError(*t), message.arg(QDir::toNativeSeparators(path)));
        // The object stays closed after every kind of failure.
        QVERIFY(!t->Active());
        QCOMPARE(fixture::Digest(path), before);
        QCOMPARE(QFileInfo::exists(path), content != "<none>");
        // Only the file itself, or nothing at all, remains in the directory.
        QCOMPARE(
            QDir(dir_->path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).size(),
            content == "<none>" ? 0 : 1); // no journal left behind
    }

    void aFileWithAnotherTable() {
        const QString path = Path(QStringLiteral("身份.db"));
        // The file is sound, but its one table has another name.
        fixture::Exec(path, QStringLiteral("CREATE TABLE 其他 (编号 TEXT);"));
        const QByteArray before = fixture::Digest(path);
        auto t = Table(QStringLiteral("身份.db"));
        QCOMPARE(
            OpenError(*t),
            QStringLiteral("表文件 '%1' 中没有数据表 '身份'").arg(QDir::toNativeSeparators(path)));
        QCOMPARE(fixture::Digest(path), before);
    }

    // Rows are read and written by their row numbers: a table without them is refused,
    // also by an object that earlier opened a table with them.
    void tablesWithoutRowNumbers_data() {
        QTest::addColumn<QString>("create");
        QTest::newRow("without rowid")
            << "CREATE TABLE 身份 (编号 TEXT PRIMARY KEY) WITHOUT ROWID;";
        // With all three row-number names taken by columns, no name is left that reaches the row
        // number.
        QTest::newRow("every row number name is a column")
            << "CREATE TABLE 身份 (rowid TEXT, _rowid_ TEXT, oid TEXT);"
               "INSERT INTO 身份 VALUES ('1', '1', '1');";
    }
    void tablesWithoutRowNumbers() {
        QFETCH(QString, create);
        // 人员.db is a normal file with row numbers, so the object first opens, closes, and is only
        // then pointed at 身份.db. This shows the refusal also holds for an object that opened a
        // good table before.
        CreateTableFile(dir_->path(), PersonnelTable());
        const QString path = Path(QStringLiteral("身份.db"));
        fixture::Exec(path, create);
        const QByteArray before = fixture::Digest(path);
        auto t = Table(QStringLiteral("人员.db"));
        t->Open();
        t->Close();
        t->SetTableName(QStringLiteral("身份.db"));
        QCOMPARE(OpenError(*t),
                 QStringLiteral("表文件 '%1' 中的数据表 '身份' 没有行号，无法按行读写")
                     .arg(QDir::toNativeSeparators(path)));
        QVERIFY(!t->Active());
        QCOMPARE(fixture::Digest(path), before);
    }

    // Another program holds the file locked: after the busy timeout, a message that says so.
    void aLockedFile() {
        CreateTableFile(dir_->path(), IdentityTable());
        const QString path = Path(QStringLiteral("身份.db"));
        sqlite3 *holder = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &holder), SQLITE_OK);
        // An exclusive transaction keeps other connections from reading as well as writing.
        QCOMPARE(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        auto t = Table(QStringLiteral("身份.db"));
        // OpenError waits for the busy timeout before it fails.
        const QString message = OpenError(*t);
        // The lock is released before any comparison, so a failing QCOMPARE cannot leave the file
        // locked, and the Open below can succeed.
        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
        QCOMPARE(message, QStringLiteral("表文件 '%1' 正被其他用户锁定，请稍后再试")
                              .arg(QDir::toNativeSeparators(path)));
        QVERIFY(!t->Active());
        t->Open(); // and once the lock is gone, it opens
        QVERIFY(t->Active());
    }

    // A file the process may not write opens for reading only and says so.
    void aFileThatCannotBeWritten() {
        CreateTableFile(dir_->path(), PersonnelTable());
        const QString path = Path(QStringLiteral("人员.db"));
        fixture::AddPeople(path, {{"A1", "甲"}});
        const QByteArray before = fixture::Digest(path);
        // With +i set, even root cannot write the file. The Immutable object clears the flag on
        // every exit, including the skip.
        Immutable immutable(path);
        if (!immutable.IsSet())
            QSKIP("chattr +i is not available here");
        auto t = Table(QStringLiteral("人员.db"));
        // Open succeeds and falls back to read-only instead of failing.
        t->Open();
        QVERIFY(t->ReadOnly());
        QVERIFY(!t->CanModify());
        QVERIFY(t->Locate(Col::JobNo, QStringLiteral("a1"), loCaseInsensitive));
        QCOMPARE(t->FieldByName(Col::Name).AsString(), QStringLiteral("甲"));
        // Each of the four changing operations is called through a pointer to member, and each
        // must throw the same message.
        for (auto operation : {&TTable::Insert, &TTable::Edit, &TTable::Append, &TTable::Delete}) {
            try {
                (t.get()->*operation)();
                QFAIL("a read-only table was changed");
            } catch (const EDatabaseError &e) {
                QCOMPARE(e.Message(), QStringLiteral("Table1: 无法修改只读的数据集"));
            }
        }
        // Refresh and Close on the read-only table must leave the file's digest as it was.
        t->Refresh();
        t->Close();
        QCOMPARE(fixture::Digest(path), before);
    }

    // A table the engine refuses to store a row in (a constraint of a hand-made file):
    // the engine's message, and the pending row stays to be put right.
    void postRefusedByTheEngine() {
        const QString path = Path(QStringLiteral("身份.db"));
        fixture::Exec(path, QStringLiteral("CREATE TABLE 身份 (编号 VARCHAR(10) NOT NULL UNIQUE, "
                                           "名称 VARCHAR(20));"
                                           "INSERT INTO 身份 VALUES ('L1', '一级');"));
        auto t = Table(QStringLiteral("身份.db"));
        t->Open();
        t->Append();
        // Only 名称 is set, so 编号 breaks its NOT NULL rule.
        t->Fields(1).SetAsString(QStringLiteral("无编号"));
        const QString file = QDir::toNativeSeparators(path);
        auto postError = [&] {
            try {
                t->Post();
            } catch (const EDatabaseError &e) {
                return e.Message();
            }
            return QString();
        };
        QCOMPARE(postError(), QStringLiteral("表文件 '%1' 中有必须填写的字段没有值").arg(file));
        QCOMPARE(t->State(), TDataSetState::dsInsert);
        // 'L1' fills 编号 but duplicates an existing key, so this Post is refused too.
        t->Fields(0).SetAsString(QStringLiteral("L1"));
        QCOMPARE(postError(), QStringLiteral("表文件 '%1' 中已有相同键值的记录").arg(file));
        // The refusals keep the other values of the pending row, here 名称.
        QCOMPARE(t->Fields(1).AsString(), QStringLiteral("无编号"));
        t->Fields(0).SetAsString(QStringLiteral("L2"));
        // With the unique key 'L2', the same pending row posts. It is stored after L1 in rowid
        // order.
        QCOMPARE(postError(), QString());
        QCOMPARE(fixture::Column(path, QStringLiteral("SELECT 编号 FROM 身份 ORDER BY rowid")),
                 QStringList({"L1", "L2"}));
        // No transaction was left open by the refusals: another writer gets through.
        fixture::Exec(path, QStringLiteral("INSERT INTO 身份 VALUES ('L3', '三级');"));
    }

    void dataDirectory() {
        // An empty setting means the application's own directory, always with a trailing '/'.
        SetDataDirectoryForTesting(QString());
        QCOMPARE(DataDirectory(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
        // With or without a trailing '/', the result ends in exactly one.
        SetDataDirectoryForTesting(dir_->path());
        QCOMPARE(DataDirectory(), dir_->path() + QLatin1Char('/'));
        SetDataDirectoryForTesting(dir_->path() + QLatin1Char('/'));
        QCOMPARE(DataDirectory(), dir_->path() + QLatin1Char('/'));
        // This resets to the default so later tests are not affected.
        SetDataDirectoryForTesting(QString());
    }
};

QTEST_GUILESS_MAIN(TableFiles)
#include "test_table_files.moc"
