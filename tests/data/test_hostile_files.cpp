// Table files made to hurt: what stands where a table file should (a FIFO, a link), a
// virtual table, triggers and renamed columns, huge cells, absurd widths, rowids at the
// ends of their range; and the modes the files are created with.

#include "Exceptions.h"
#include "Schema.h"
#include "Table.h"
#include "TableFixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
constexpr qint64 kMax = std::numeric_limits<qint64>::max();

QString OpenError(TTable &table) {
    try {
        table.Open();
    } catch (const EDatabaseError &e) {
        return e.Message();
    }
    return QString();
}

QString PostError(TTable &table) {
    try {
        table.Post();
    } catch (const EDatabaseError &e) {
        return e.Message();
    }
    return QString();
}

mode_t ModeOf(const QString &path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode;
}

// Should an open block on a FIFO after all, this opens its other end after a while, so
// that the test fails instead of hanging.
class FifoWatchdog {
public:
    explicit FifoWatchdog(const QString &fifo) : fifo_(QFile::encodeName(fifo)) {
        thread_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            if (done_.wait_for(lock, std::chrono::seconds(5), [this] { return finished_; }))
                return;
            fired_ = true;
            const int fd = ::open(fifo_.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
    }
    ~FifoWatchdog() { Stop(); }
    bool Stop() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        if (thread_.joinable())
            thread_.join();
        return fired_;
    }

private:
    QByteArray fifo_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::atomic<bool> fired_ = false;
    std::thread thread_;
};

// Sets the process's umask for one test.
class Umask {
public:
    explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
    ~Umask() { ::umask(previous_); }

private:
    mode_t previous_;
};
} // namespace

class HostileFiles : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;

    QString Path(const QString &name) const { return dir_->filePath(name); }
    QString Shown(const QString &name) const { return QDir::toNativeSeparators(Path(name)); }
    std::unique_ptr<TTable> Table(const QString &tableName, const QString &directory = {}) {
        auto t = std::make_unique<TTable>(QStringLiteral("Table1"));
        t->SetDatabaseName((directory.isEmpty() ? dir_->path() : directory) + QLatin1Char('/'));
        t->SetTableName(tableName);
        return t;
    }
    // A personnel table with one row, made as the admin tool makes it.
    QString GoodPersonnelFile(const QString &directory) {
        CreateTableFile(directory, PersonnelTable());
        const QString path = QDir(directory).filePath(QStringLiteral("人员.db"));
        fixture::AddPeople(path, {{"A1", "甲"}});
        return path;
    }

private slots:
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }

    // Only a regular file is opened, and nothing of a refused entry is read or changed:
    // opening a FIFO for reading would block the window thread for good.
    void onlyRegularFiles_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("refused"); // the entry the message names
        QTest::newRow("FIFO") << "fifo" << false << "人员.db";
        QTest::newRow("FIFO, read-only") << "fifo" << true << "人员.db";
        QTest::newRow("link to a good table") << "link" << false << "人员.db";
        QTest::newRow("link to nothing") << "dangling link" << false << "人员.db";
        QTest::newRow("FIFO as the journal") << "fifo journal" << true << "人员.db-journal";
        QTest::newRow("FIFO as the WAL file") << "fifo wal" << false << "人员.db-wal";
    }
    void onlyRegularFiles() {
        QFETCH(QString, entry);
        QFETCH(bool, readOnly);
        QFETCH(QString, refused);
        QTemporaryDir elsewhere;
        const QString target = GoodPersonnelFile(elsewhere.path());
        const QByteArray targetBefore = fixture::Digest(target);
        const QByteArray refusedPath = QFile::encodeName(Path(refused));
        if (entry.startsWith(QLatin1String("fifo"))) {
            if (entry != QLatin1String("fifo"))
                GoodPersonnelFile(dir_->path());
            QCOMPARE(::mkfifo(refusedPath.constData(), 0600), 0);
        } else {
            const QString to = entry == QLatin1String("link") ? target : Path("nowhere.db");
            QVERIFY(QFile::link(to, Path(refused)));
        }
        auto t = Table(QStringLiteral("人员"));
        t->SetReadOnly(readOnly);
        FifoWatchdog watchdog(Path(refused));
        const QString message = OpenError(*t);
        QVERIFY2(!watchdog.Stop(), "the open blocked on a FIFO");
        QCOMPARE(message,
                 QStringLiteral("'%1' 不是普通文件（可能是链接、管道或设备），不会作为表文件打开")
                     .arg(Shown(refused)));
        QVERIFY(!t->Active());
        QCOMPARE(fixture::Digest(target), targetBefore);
        QCOMPARE(ModeOf(Path(refused)) & S_IFMT, entry.startsWith("fifo") ? S_IFIFO : S_IFLNK);
    }

    // A link on the way to the data directory is not the file itself: that opens.
    void aLinkedDirectoryOpens() {
        QTemporaryDir real;
        GoodPersonnelFile(real.path());
        const QString linked = Path(QStringLiteral("数据"));
        QVERIFY(QFile::link(real.path(), linked));
        auto t = Table(QStringLiteral("人员"), linked);
        t->Open();
        QVERIFY(t->Locate(Col::JobNo, QStringLiteral("a1"), loCaseInsensitive));
        t->Edit();
        t->FieldByName(Col::Name).SetAsString(QStringLiteral("乙"));
        t->Post();
        QCOMPARE(fixture::Column(QDir(real.path()).filePath(QStringLiteral("人员.db")),
                                 QStringLiteral("SELECT 姓名 FROM 人员")),
                 QStringList{"乙"});
    }

    // The tables are created for their owner alone whatever the umask; in a shared
    // directory (set-group-ID) for the directory's group as well. The engine's journal,
    // which holds the same rows while a write is under way, takes the file's mode.
    void creationModes_data() {
        QTest::addColumn<int>("umask");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<int>("mode");
        QTest::newRow("umask 022") << 0022 << false << 0600;
        QTest::newRow("umask 000") << 0000 << false << 0600;
        QTest::newRow("umask 077, shared directory") << 0077 << true << 0660;
        QTest::newRow("umask 000, shared directory") << 0000 << true << 0660;
    }
    void creationModes() {
        QFETCH(int, umask);
        QFETCH(bool, shared);
        QFETCH(int, mode);
        if (shared)
            QCOMPARE(::chmod(QFile::encodeName(dir_->path()).constData(), 02770), 0);
        Umask mask(static_cast<mode_t>(umask));
        for (const TableDef &def : AllTables()) {
            CreateTableFile(dir_->path(), def);
            QCOMPARE(ModeOf(Path(def.FileName())) & 07777, mode_t(mode));
        }
        auto t = Table(QStringLiteral("人员"));
        t->Open();
        // Another writer in the middle of its transaction: the journal is there.
        sqlite3 *writer = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(Path("人员.db")).constData(), &writer), SQLITE_OK);
        QCOMPARE(sqlite3_exec(writer, "BEGIN; INSERT INTO 人员 (编号) VALUES ('x');", nullptr,
                              nullptr, nullptr),
                 SQLITE_OK);
        const mode_t journal = ModeOf(Path("人员.db-journal"));
        sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(writer);
        QCOMPARE(journal & 07777, mode_t(mode));
    }

    // Only a table of the file's own is opened, never a virtual table under its name
    // (whose module would run on what the file says), however its statement is spelt.
    void virtualTablesAreRefused_data() {
        QTest::addColumn<QString>("create");
        QTest::newRow("full-text index") << "CREATE VIRTUAL TABLE 身份 USING fts5(编号, 名称);"
                                            "INSERT INTO 身份 VALUES ('L1', '一级');";
        QTest::newRow("unknown module, odd spelling")
            << "CREATE TABLE x (a); PRAGMA writable_schema = ON;"
               "UPDATE sqlite_master SET name = '身份', tbl_name = '身份', "
               "sql = 'create /* */ virtual   table 身份 using nosuchmodule(a)';";
    }
    void virtualTablesAreRefused() {
        QFETCH(QString, create);
        const QString path = Path(QStringLiteral("身份.db"));
        fixture::Exec(path, create);
        const QByteArray before = fixture::Digest(path);
        auto t = Table(QStringLiteral("身份"));
        QCOMPARE(OpenError(*t),
                 QStringLiteral("表文件 '%1' 中的 '身份' 是虚拟表，不是普通数据表，不会打开")
                     .arg(Shown("身份.db")));
        QVERIFY(!t->Active());
        QCOMPARE(fixture::Digest(path), before);
    }

    // A trigger of the file may not reach functions that are harmful (here, one that
    // would take a code pointer from the file): the write is refused, nothing is stored,
    // and the edit stays pending.
    void aTriggerCannotRunHarmfulFunctions() {
        CreateTableFile(dir_->path(), PersonnelTable());
        const QString path = Path(QStringLiteral("人员.db"));
        fixture::AddPeople(path, {{"A1", "甲"}});
        fixture::Exec(path,
                      QStringLiteral("CREATE TRIGGER 改名 AFTER UPDATE ON 人员 BEGIN "
                                     "SELECT fts3_tokenizer('simple', x'4141414141414141'); END;"));
        const QByteArray before = fixture::Digest(path);
        auto t = Table(QStringLiteral("人员"));
        t->Open();
        t->Edit();
        t->FieldByName(Col::Name).SetAsString(QStringLiteral("乙"));
        QVERIFY(!PostError(*t).isEmpty());
        QCOMPARE(t->State(), TDataSetState::dsEdit);
        QCOMPARE(t->FieldByName(Col::Name).AsString(), QStringLiteral("乙"));
        t->Cancel();
        t->Close();
        QCOMPARE(fixture::Digest(path), before);
    }

    // Triggers that change other rows than the one written, or take it away again: the
    // object's positions may lag behind, but nothing reads past its rows, and a refresh
    // shows what the file holds.
    void triggersThatMoveRows_data() {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("postError"); // "" when the write goes through
        QTest::newRow("a new row is deleted at once")
            << "AFTER INSERT ON 身份 BEGIN DELETE FROM 身份 WHERE rowid = new.rowid; END"
            << "";
        QTest::newRow("a new row brings two more")
            << "AFTER INSERT ON 身份 WHEN new.编号 = '新' BEGIN "
               "INSERT INTO 身份 VALUES ('甲'); INSERT INTO 身份 VALUES ('乙'); END"
            << "";
        QTest::newRow("a new row empties the table")
            << "AFTER INSERT ON 身份 BEGIN DELETE FROM 身份; END"
            << "";
        QTest::newRow("a new row is refused")
            << "BEFORE INSERT ON 身份 BEGIN SELECT RAISE(ABORT, '不许'); END"
            << "表文件 '%1' 的约束条件拒绝了该记录";
    }
    void triggersThatMoveRows() {
        QFETCH(QString, trigger);
        QFETCH(QString, postError);
        const QString path = Path(QStringLiteral("身份.db"));
        fixture::Exec(path, QStringLiteral("CREATE TABLE 身份 (编号 VARCHAR(10));"
                                           "INSERT INTO 身份 VALUES ('A'), ('B'), ('C');"
                                           "CREATE TRIGGER t %1;")
                                .arg(trigger));
        const QString inOrder = QStringLiteral("SELECT 编号 FROM 身份 ORDER BY rowid");
        auto t = Table(QStringLiteral("身份"));
        t->Open();
        t->MoveTo(1);
        t->Insert();
        t->Fields(0).SetAsString(QStringLiteral("新"));
        QCOMPARE(PostError(*t), postError.isEmpty() ? QString() : postError.arg(Shown("身份.db")));
        if (!postError.isEmpty())
            t->Cancel();
        for (int i = 0; i < t->RecordCount() + 2; ++i)
            t->DisplayText(i, 0);
        t->Last();
        t->First();
        t->Refresh();
        QStringList shown;
        for (int i = 0; i < t->RecordCount(); ++i)
            shown << t->DisplayText(i, 0);
        QCOMPARE(shown, fixture::Column(path, inOrder));
    }

    // A column another program renamed while the table was open is an error, never the
    // column's name read back as the text of every row.
    void aRenamedColumnIsNeverReadAsText() {
        CreateTableFile(dir_->path(), PersonnelTable());
        const QString path = Path(QStringLiteral("人员.db"));
        fixture::AddPeople(path, {{"A1", "甲"}});
        auto t = Table(QStringLiteral("人员"));
        t->Open();
        fixture::Exec(path, QStringLiteral("ALTER TABLE 人员 RENAME COLUMN 姓名 TO 名字;"));
        QString read;
        try {
            t->Refresh();
            read = t->FieldByName(Col::Name).AsString();
        } catch (const EDatabaseError &e) {
            QVERIFY2(e.Message().contains(QDir::toNativeSeparators(path)), qPrintable(e.Message()));
            return;
        }
        QVERIFY2(read != Col::Name, "the column's name was read as its text");
    }

    // A huge cell is read cut to its column in the query itself, and stays whole in the
    // file when other columns of its row are written.
    void hugeCellsAreReadCut_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("stored"); // SQL for the cell
        QTest::addColumn<QString>("read");
        const QString huge = QStringLiteral("replace(hex(zeroblob(2000000)), '00', '名')");
        QTest::newRow("2,000,000 characters, VARCHAR(20)")
            << "VARCHAR(20)" << huge << QString(10, QChar(u'名'));
        QTest::newRow("odd width, never half a character")
            << "VARCHAR(7)" << huge << QString(3, QChar(u'名'));
        QTest::newRow("ASCII before, cut in bytes")
            << "VARCHAR(5)"
            << "'abc' || " + huge << QStringLiteral("abc名");
        QTest::newRow("huge ASCII, VARCHAR(10)")
            << "VARCHAR(10)"
            << "replace(hex(zeroblob(2000000)), '00', 'a')" << QString(10, u'a');
        // Fewer UTF-8 bytes than the width, but À takes four GB18030 bytes.
        QTest::newRow("short in UTF-8, long in GB18030")
            << "VARCHAR(5)" << QStringLiteral("'aaÀb'") << QStringLiteral("aa");
        QTest::newRow("a character outside the basic plane, four bytes")
            << "VARCHAR(6)" << QStringLiteral("'𠀀𠀀'") << QStringLiteral("𠀀");
        QTest::newRow("no width: the first 8,192 characters")
            << "TEXT" << huge << QString(8192, QChar(u'名'));
        QTest::newRow("a blob, no width") << ""
                                          << "zeroblob(3000000)" << QString(8192, QChar(0));
        QTest::newRow("a flag holding huge text") << "BOOLEAN"
                                                  << "'  true' || " + huge << QString();
        QTest::newRow("a flag holding text with blanks")
            << "BOOLEAN"
            << "'   true   '" << QStringLiteral("True");
    }
    void hugeCellsAreReadCut() {
        QFETCH(QString, type);
        QFETCH(QString, stored);
        QFETCH(QString, read);
        const QString path = Path(QStringLiteral("身份.db"));
        fixture::Exec(path, QStringLiteral("CREATE TABLE 身份 (编号 VARCHAR(10), 名称 %1);"
                                           "INSERT INTO 身份 VALUES ('L1', %2);")
                                .arg(type, stored));
        const QString sizeBefore = fixture::Column(path, "SELECT length(名称) FROM 身份").first();
        auto t = Table(QStringLiteral("身份"));
        t->Open();
        QCOMPARE(t->Fields(1).AsString(), read);
        QCOMPARE(t->DisplayText(0, 1), read);
        QVERIFY(t->Locate(QStringLiteral("编号"), QStringLiteral("l1"), loCaseInsensitive));
        QCOMPARE(t->Fields(1).AsString(), read);
        t->Edit();
        t->Fields(0).SetAsString(QStringLiteral("L2"));
        t->Post();
        QCOMPARE(fixture::Column(path, "SELECT 编号 || ' ' || length(名称) FROM 身份"),
                 QStringList{"L2 " + sizeBefore});
    }

    // The grid reads a block of rows as stored unless one of its cells is too long for
    // that; either way each cell reads as the current row's own read gives it.
    void aBlockReadsAsItsRowsWhateverItsCells_data() {
        QTest::addColumn<QString>("extra"); // one more row, or none
        QTest::newRow("every cell within what a block reads as stored") << QString();
        QTest::newRow("a huge cell in the block")
            << "INSERT INTO 身份 VALUES ('L3', 'abc', replace(hex(zeroblob(2000000)), '00', "
               "'名'));";
    }
    void aBlockReadsAsItsRowsWhateverItsCells() {
        QFETCH(QString, extra);
        const QString path = Path(QStringLiteral("身份.db"));
        // Row L4's last cell: 8,100 characters outside the basic plane, 32,400 bytes.
        fixture::Exec(path, QStringLiteral(
                                "CREATE TABLE 身份 (编号 VARCHAR(10), 名称 VARCHAR(20), 备注 TEXT);"
                                "INSERT INTO 身份 VALUES ('L1', '一级', 'x');"
                                "INSERT INTO 身份 VALUES ('L2', replace(hex(zeroblob(150)), '00', "
                                "'名'), replace(hex(zeroblob(9000)), '00', 'b'));"
                                "INSERT INTO 身份 VALUES ('L4', replace(hex(zeroblob(200)), '00', "
                                "'a'), replace(hex(zeroblob(8100)), '00', '𠀀'));"
                                "INSERT INTO 身份 VALUES ('L5', '五级', '  true');") +
                                extra);
        auto t = Table(QStringLiteral("身份"));
        t->Open();
        QStringList grid;
        for (int row = 0; row < t->RecordCount(); ++row)
            grid << t->DisplayText(row, 1) + '|' + t->DisplayText(row, 2);
        QStringList current;
        for (t->First(); !t->Eof(); t->Next())
            current << t->Fields(1).AsString() + '|' + t->Fields(2).AsString();
        QCOMPARE(grid, current);
        QCOMPARE(grid.value(1), QString(10, u'名') + '|' + QString(8192, u'b'));
        QCOMPARE(grid.value(2), QString(20, u'a') + '|' + QStringLiteral("𠀀").repeated(8100));
        if (!extra.isEmpty())
            QCOMPARE(grid.value(4), "abc|" + QString(8192, u'名'));
    }

    // Widths read from the file are bounded, however absurd the declared type.
    void absurdWidths_data() {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<int>("size");
        QTest::newRow("VARCHAR(999999999)") << "VARCHAR(999999999)" << 8192;
        QTest::newRow("more digits than any number") << "VARCHAR(99999999999999999999999)" << 8192;
        QTest::newRow("just over the widest") << "CHAR(8193)" << 8192;
        QTest::newRow("the widest") << "CHAR(8192)" << 8192;
        QTest::newRow("2^31") << "VARCHAR(2147483648)" << 8192;
        QTest::newRow("leading zeros") << "VARCHAR(0000000000012)" << 12;
    }
    void absurdWidths() {
        QFETCH(QString, declared);
        QFETCH(int, size);
        const QString path = Path(QStringLiteral("身份.db"));
        fixture::Exec(path, QStringLiteral("CREATE TABLE 身份 (编号 %1);").arg(declared));
        auto t = Table(QStringLiteral("身份"));
        t->Open();
        QCOMPARE(t->Fields(0).Size(), size);
        t->Append();
        t->Fields(0).SetAsString(QString(9000, QLatin1Char('x')));
        t->Post();
        QCOMPARE(fixture::Column(path, "SELECT length(编号) FROM 身份"),
                 QStringList{QString::number(size)});
        QCOMPARE(t->Fields(0).AsString().size(), size);
    }

    // Rowids anywhere in their 64-bit range: positions, lookups, new rows and deletions
    // keep the rows in rowid order, with no arithmetic that leaves the range.
    void extremeRowids_data() {
        QTest::addColumn<QList<qint64>>("rowids");
        QTest::newRow("both ends") << QList<qint64>{kMin, kMax};
        QTest::newRow("both ends and zero") << QList<qint64>{kMin, 0, kMax};
        QTest::newRow("the top, without gaps") << QList<qint64>{kMax - 2, kMax - 1, kMax};
        QTest::newRow("the bottom, without gaps") << QList<qint64>{kMin, kMin + 1};
        QTest::newRow("only the top") << QList<qint64>{kMax};
        QTest::newRow("only the bottom") << QList<qint64>{kMin};
    }
    void extremeRowids() {
        QFETCH(QList<qint64>, rowids);
        const QString path = Path(QStringLiteral("身份.db"));
        QString sql = QStringLiteral("CREATE TABLE 身份 (编号 VARCHAR(10));");
        for (int i = 0; i < rowids.size(); ++i)
            sql += QStringLiteral("INSERT INTO 身份 (rowid, 编号) VALUES (%1, 'R%2');")
                       .arg(rowids[i])
                       .arg(i);
        fixture::Exec(path, sql);
        const QString inOrder = QStringLiteral("SELECT 编号 FROM 身份 ORDER BY rowid");
        auto shown = [](TTable &t) {
            QStringList values;
            for (int i = 0; i < t.RecordCount(); ++i)
                values << t.DisplayText(i, 0);
            return values;
        };

        auto t = Table(QStringLiteral("身份"));
        t->Open();
        QCOMPARE(t->RecordCount(), rowids.size());
        QCOMPARE(shown(*t), fixture::Column(path, inOrder));
        for (int i = 0; i < rowids.size(); ++i) {
            QVERIFY(t->Locate(QStringLiteral("编号"), QStringLiteral("R%1").arg(i), {}));
            QCOMPARE(t->RecNo(), i);
        }
        t->Last();
        QCOMPARE(t->Fields(0).AsString(), QStringLiteral("R%1").arg(rowids.size() - 1));
        t->Prior();
        t->Next();
        t->Next();
        QVERIFY(t->Eof());

        t->Append(); // past the largest rowid there can be, the engine picks a free one
        t->Fields(0).SetAsString(QStringLiteral("新"));
        t->Post();
        QCOMPARE(t->RecordCount(), rowids.size() + 1);
        QCOMPARE(shown(*t), fixture::Column(path, inOrder));
        QCOMPARE(t->Fields(0).AsString(), QStringLiteral("新"));

        for (const QString &gone : {QStringLiteral("R0"), QStringLiteral("新")}) {
            QVERIFY(t->Locate(QStringLiteral("编号"), gone, {}));
            t->Delete();
            QCOMPARE(shown(*t), fixture::Column(path, inOrder));
        }
        QCOMPARE(t->RecordCount(), rowids.size() - 1);
        t->Refresh();
        QCOMPARE(shown(*t), fixture::Column(path, inOrder));
    }
};

QTEST_GUILESS_MAIN(HostileFiles)
#include "test_hostile_files.moc"
