// The personnel file on table files: a record and its rows saved together, the refusals,
// the change counter's compare-and-set, the list, the rights read at each use, the journal
// records and the dictionaries.

#include "Exceptions.h"
#include "ImmutableFile.h"
#include "Journal.h"
#include "PersonnelFiles.h"
#include "PersonnelStore.h"
#include "Schema.h"
#include "TempDataDir.h"

#include <QFile>
#include <QTest>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kClerk = QStringLiteral("clerk");   // 人事档案
const QString kReader = QStringLiteral("reader"); // 信息查询 only
const QString kNobody = QStringLiteral("nobody"); // no group
const QString kAdmin = QStringLiteral("admin");   // 系统维护 only
const QString kLiu = QStringLiteral("11010519491231002X");

PersonRecord Person(const QString &fileNo, const QString &name, const QString &pinyin,
                    const QString &initials, const QString &status = QStringLiteral("1")) {
    PersonRecord record;
    record.set(person::FileNo, fileNo);
    record.set(person::Name, name);
    record.set(person::NamePinyin, pinyin);
    record.set(person::PinyinInitials, initials);
    record.set(person::PersonStatus, status);
    return record;
}

DictionaryEntry Entry(const QString &dictionary, const QString &code, const QString &name,
                      const QString &initials = {}, const QString &parent = {}) {
    DictionaryEntry entry;
    entry.dictionary = dictionary;
    entry.code = code;
    entry.name = name;
    entry.initials = initials;
    entry.parentCode = parent;
    return entry;
}

// The journal's rows, oldest first, as "事件|对象|内容".
QStringList JournalLines(const QString &directory) {
    QStringList lines;
    const auto reader = OpenJournal(directory, {});
    for (const JournalRow &row : reader->Rows(0, reader->Count(), true))
        lines << row.event + QLatin1Char('|') + row.target + QLatin1Char('|') + row.details;
    return lines;
}

template <typename Work> QString Refusal(Work work) {
    try {
        work();
    } catch (const EDatabaseError &error) {
        return error.Message();
    }
    return QStringLiteral("(not refused)");
}

// `path` made unwritable for the fixture's lifetime: chattr +i, which stops root too, or
// else a mode of 0444 for another user.
class Unwritable {
public:
    explicit Unwritable(const QString &path) : path_(path), immutable_(path) {
        set_ = immutable_.IsSet() || (geteuid() != 0 && ::chmod(qPrintable(path), 0444) == 0);
    }
    ~Unwritable() {
        if (!immutable_.IsSet())
            ::chmod(qPrintable(path_), 0600);
    }
    bool IsSet() const { return set_; }

private:
    QString path_;
    ImmutableFile immutable_;
    bool set_ = false;
};

} // namespace

class PersonnelFilesTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempDataDir> dir_;

    std::unique_ptr<PersonnelStore> Open(const QString &jobNo = kClerk) {
        return OpenPersonnelStore(dir_->Path(), jobNo);
    }
    QStringList FileNos(PersonnelStore &store, const PersonListFilter &filter) {
        const auto list = store.List(filter);
        QStringList fileNos;
        for (int i = 0; i < list->Count(); ++i)
            fileNos << list->RowAt(i)->fileNo;
        return fileNos;
    }

private slots:
    void init() {
        dir_ = std::make_unique<TempDataDir>();
        dir_->AddPermission(QStringLiteral("P1"),
                            {"True", "False", "False", "False", "False", "False"});
        dir_->AddPermission(QStringLiteral("Q1"),
                            {"False", "False", "False", "False", "True", "False"});
        dir_->AddPermission(QStringLiteral("N1"),
                            {"False", "False", "False", "False", "False", "False"});
        dir_->AddPermission(QStringLiteral("S1"),
                            {"False", "False", "False", "True", "False", "False"});
        dir_->AddOperator(kClerk, QString(), QStringLiteral("干部"), QStringLiteral("P1"), {});
        dir_->AddOperator(kReader, QString(), QStringLiteral("查询"), QStringLiteral("Q1"), {});
        dir_->AddOperator(kNobody, QString(), QStringLiteral("无权"), QStringLiteral("N1"), {});
        dir_->AddOperator(kAdmin, QString(), QStringLiteral("管理"), QStringLiteral("S1"), {});
        CreateTableFile(dir_->Path(), JournalTable());
        CreatePersonnelFiles(dir_->Path());
    }
    void cleanup() { dir_.reset(); }

    void recordRoundTripsWithRowsAndPhoto() {
        auto store = Open();
        PersonRecord record = Person("A01", QStringLiteral("王𠀀䶮"), "wang", "w");
        record.set(person::CitizenNumber, kLiu);
        record.set(person::Remarks, QStringLiteral("第一行\n第二行"));
        record.photo = QByteArray("\x89PNG\r\n\x1a\n\0\0binary", 16);
        record.education = {{"全日制", "21", "4", QStringLiteral("北京大学"), "1990-09", "1994-07"},
                            {"在职", "11", "", "", "1999-09", ""}};
        record.resume = {{"1994-07", "", QStringLiteral("某局科员")}};
        record.family = {{"10", QStringLiteral("李某"), "1950-01-02", "01", ""}};
        store->Insert(record);
        QCOMPARE(record.version, 1);

        // Another desk's reading, letter case of the key ignored.
        const auto read = Open()->Read("a01");
        QVERIFY(read);
        QCOMPARE(read->values, record.values);
        QCOMPARE(read->photo, record.photo);
        QCOMPARE(read->education, record.education);
        QCOMPARE(read->resume, record.resume);
        QCOMPARE(read->family, record.family);
        QCOMPARE(read->version, 1);
        QVERIFY(!store->Read("A02"));
    }

    void refusals_data() {
        QTest::addColumn<QString>("fileNo");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("citizen");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty file number") << "  "
                                           << "张三"
                                           << "" << personnel::message::FileNoEmpty;
        QTest::newRow("empty name") << "B01"
                                    << " "
                                    << "" << personnel::message::NameEmpty;
        QTest::newRow("file number in other case") << "a01"
                                                   << "张三"
                                                   << "" << personnel::message::FileNoExists;
        QTest::newRow("citizen number, x for X")
            << "B01"
            << "张三"
            << "11010519491231002x" << personnel::message::CitizenNumberTaken("A01");
        QTest::newRow("file number too wide") << QString(21, 'B') << "张三"
                                              << "" << personnel::message::TooLong("档案号", 20);
        // Four bytes each in GB18030: 16 of them are 64 bytes.
        QTest::newRow("name too wide in GB18030")
            << "B01" << QString("𠀀").repeated(16) << "" << personnel::message::TooLong("姓名", 60);
    }
    void refusals() {
        QFETCH(QString, fileNo);
        QFETCH(QString, name);
        QFETCH(QString, citizen);
        QFETCH(QString, message);
        auto store = Open();
        PersonRecord first = Person("A01", QStringLiteral("刘一"), "liu yi", "ly");
        first.set(person::CitizenNumber, kLiu);
        store->Insert(first);
        PersonRecord second = Person(fileNo, name, "zhang san", "zs");
        second.set(person::CitizenNumber, citizen);
        QCOMPARE(Refusal([&] { store->Insert(second); }), message);
        QCOMPARE(store->List({QString(), {}, true})->Count(), 1);
        // Refused as an update of another person too, which stays as it was.
        PersonRecord other = Person("C01", QStringLiteral("丙"), "bing", "b");
        store->Insert(other);
        const PersonRecord before = other;
        other.set(person::FileNo, fileNo);
        other.set(person::Name, name);
        other.set(person::CitizenNumber, citizen);
        QCOMPARE(Refusal([&] { store->Update("C01", other); }), message);
        QCOMPARE(store->Read("C01")->values, before.values);
    }

    void saveFromAnOlderReadingIsRefused() {
        auto desk1 = Open();
        auto desk2 = Open();
        PersonRecord record = Person("A01", QStringLiteral("刘一"), "liu yi", "ly");
        desk1->Insert(record);
        PersonRecord mine = *desk1->Read("A01");
        PersonRecord theirs = *desk2->Read("A01");
        mine.set(person::CurrentPost, QStringLiteral("科长"));
        desk1->Update("A01", mine);
        QCOMPARE(mine.version, 2);
        theirs.set(person::Phone, QStringLiteral("12345"));
        QCOMPARE(Refusal([&] { desk2->Update("A01", theirs); }),
                 personnel::message::ChangedElsewhere);
        QCOMPARE(Refusal([&] { desk2->Remove("A01", theirs.version); }),
                 personnel::message::ChangedElsewhere);
        const PersonRecord stored = *desk2->Read("A01");
        QCOMPARE(stored.value(person::CurrentPost), QStringLiteral("科长"));
        QCOMPARE(stored.value(person::Phone), QString());
        // A save with nothing changed writes nothing and keeps the counter.
        PersonRecord same = stored;
        desk2->Update("A01", same);
        QCOMPARE(same.version, 2);
        QCOMPARE(desk1->Read("A01")->version, 2);
        // A record removed meanwhile is refused the same way.
        desk1->Remove("A01", 2);
        QCOMPARE(Refusal([&] { desk2->Update("A01", same); }),
                 personnel::message::ChangedElsewhere);
    }

    void renamingMovesTheRowsAndRefusesATakenNumber() {
        auto store = Open();
        PersonRecord a = Person("A01", QStringLiteral("刘一"), "liu yi", "ly");
        a.resume = {{"1990-01", "", QStringLiteral("某厂")}};
        store->Insert(a);
        PersonRecord b = Person("B01", QStringLiteral("陈二"), "chen er", "ce");
        store->Insert(b);
        a.set(person::FileNo, "b01");
        QCOMPARE(Refusal([&] { store->Update("A01", a); }), personnel::message::FileNoExists);
        a.set(person::FileNo, "A02");
        store->Update("A01", a);
        QVERIFY(!store->Read("A01"));
        QCOMPARE(store->Read("A02")->resume, a.resume);
        // Only the own case may change in place.
        a.set(person::FileNo, "a02");
        store->Update("A02", a);
        QCOMPARE(store->Read("A02")->value(person::FileNo), QStringLiteral("a02"));
        // Removing takes the rows along: a new person under the old number has none.
        store->Remove("a02", a.version);
        PersonRecord again = Person("A02", QStringLiteral("新人"), "xin ren", "xr");
        store->Insert(again);
        QVERIFY(store->Read("A02")->resume.isEmpty());
    }

    void listOrdersNarrowsAndFinds_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("departments");
        QTest::addColumn<bool>("everyStatus");
        QTest::addColumn<QStringList>("expected");
        const QStringList none;
        QTest::newRow("in service, by pinyin then number")
            << "" << none << false << QStringList{"A03", "A01", "A02", "a10"};
        QTest::newRow("every status")
            << "" << none << true << QStringList{"A03", "A01", "A02", "a10", "A04"};
        QTest::newRow("initials") << "zxd" << none << true << QStringList{"A01", "A02"};
        QTest::newRow("initials, capitals") << "ZX" << none << true << QStringList{"A01", "A02"};
        QTest::newRow("whole pinyin without spaces")
            << "zengxiaod" << none << true << QStringList{"A01", "A02"};
        QTest::newRow("name prefix")
            << QStringLiteral("曾小") << none << true << QStringList{"A01", "A02"};
        QTest::newRow("rare character")
            << QStringLiteral("𠀀") << none << true << QStringList{"A04"};
        QTest::newRow("file number, letter case ignored")
            << "A1" << none << true << QStringList{"a10"};
        QTest::newRow("citizen number, x for X")
            << "11010519491231002x" << none << true << QStringList{"A03"};
        QTest::newRow("departments")
            << "" << QStringList{"02", "03"} << true << QStringList{"A02", "A04"};
        QTest::newRow("search and department")
            << "zx" << QStringList{"01"} << false << QStringList{"A01"};
        QTest::newRow("a quote is text") << "' OR 1=1 --" << none << true << QStringList{};
    }
    void listOrdersNarrowsAndFinds() {
        QFETCH(QString, search);
        QFETCH(QStringList, departments);
        QFETCH(bool, everyStatus);
        QFETCH(QStringList, expected);
        const struct {
            const char *fileNo, *name, *pinyin, *initials, *status, *department;
        } people[] = {
            {"A01", "曾小单", "zeng xiao dan", "zxd", "1", "01"},
            {"A02", "曾小丹", "zeng xiao dan", "zxd", "1", "02"},
            {"A03", "安一", "an yi", "ay", "1", "01"},
            {"A04", "𠀀二", "zzz er", "ze", "3", "03"},
            {"a10", "赵四", "zhao si", "zs", "1", "01"},
        };
        auto store = Open();
        for (const auto &p : people) {
            PersonRecord record =
                Person(p.fileNo, QString::fromUtf8(p.name), p.pinyin, p.initials, p.status);
            record.set(person::Department, p.department);
            if (QByteArray(p.fileNo) == "A03")
                record.set(person::CitizenNumber, kLiu);
            store->Insert(record);
        }
        QCOMPARE(FileNos(*store, {search, departments, everyStatus}), expected);
    }

    void listReadsRowsByPositionAndFindsAKey() {
        auto store = Open();
        QVector<PersonRecord> people;
        for (int i = 0; i < 500; ++i)
            people << Person(QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0')),
                             QStringLiteral("人%1").arg(i),
                             QStringLiteral("ren %1").arg(i, 4, 10, QLatin1Char('0')), "r");
        LoadPeople(dir_->Path(), people);
        const auto list = store->List({});
        QCOMPARE(list->Count(), 500);
        QCOMPARE(list->RowAt(499)->fileNo, QStringLiteral("N0499"));
        QCOMPARE(list->RowAt(0)->name, QStringLiteral("人0"));
        QCOMPARE(list->RowAt(130)->fileNo, QStringLiteral("N0130"));
        QVERIFY(list->RowAt(500) == nullptr);
        QVERIFY(list->RowAt(-1) == nullptr);
        QCOMPARE(list->PositionOf("n0321"), 321);
        QCOMPARE(list->PositionOf("X"), -1);
        // A person removed after the list was made leaves an empty row, no failure.
        store->Remove("N0200", 1);
        QCOMPARE(list->Count(), 500);
        QCOMPARE(list->RowAt(200)->fileNo, QString());
        QCOMPARE(store->List({})->Count(), 499);
    }

    void rightsAreReadAtEachUse() {
        auto clerk = Open(kClerk);
        PersonRecord record = Person("A01", QStringLiteral("刘一"), "liu yi", "ly");
        clerk->Insert(record);
        const QString noWrite = personnel::message::NoRight(QStringLiteral("人事档案"));
        auto reader = Open(kReader);
        QVERIFY(reader->Read("A01"));
        QCOMPARE(reader->List({})->Count(), 1);
        PersonRecord other = Person("A02", QStringLiteral("陈二"), "chen er", "ce");
        QCOMPARE(Refusal([&] { reader->Insert(other); }), noWrite);
        QCOMPARE(Refusal([&] { reader->Remove("A01", 1); }), noWrite);
        auto nobody = Open(kNobody);
        QCOMPARE(Refusal([&] { nobody->Read("A01"); }), noWrite);
        QCOMPARE(Refusal([&] { nobody->List({}); }), noWrite);
        QCOMPARE(Refusal([&] { Open(QStringLiteral("unknown"))->Read("A01"); }), noWrite);
        // The right taken away from the clerk's identity holds from the next save on.
        dir_->Exec(PermissionTable().FileName(),
                   QStringLiteral("UPDATE 权限 SET 人事档案 = 'False' WHERE 权限编号 = 'P1'"));
        record.set(person::Phone, "1");
        QCOMPARE(Refusal([&] { clerk->Update("A01", record); }), noWrite);
        QCOMPARE(clerk->Dictionaries().Entries("性别").size(), 0);
        QCOMPARE(Refusal([&] { clerk->Dictionaries().Add(Entry("性别", "1", "男")); }),
                 personnel::message::NoRight(QStringLiteral("系统维护")));
    }

    void everyWriteIsRecordedInItsOwnCommit() {
        auto store = Open();
        PersonRecord record = Person("A01", QStringLiteral("刘一"), "liu yi", "ly");
        store->Insert(record);
        record.set(person::CitizenNumber, kLiu);
        record.set(person::Name, QStringLiteral("刘壹"));
        record.photo = "jpeg";
        record.family = {{"10", QStringLiteral("李某")}};
        store->Update("A01", record);
        store->Remove("A01", record.version);
        QCOMPARE(JournalLines(dir_->Path()),
                 (QStringList{
                     QStringLiteral("新增档案|A01|姓名：刘一"),
                     QStringLiteral("修改档案|A01|姓名：刘一 → 刘壹；公民身份号码：空 → "
                                    "110105********002X；照片已更换；家庭成员已修改"),
                     QStringLiteral("删除档案|A01|姓名：刘壹"),
                 }));
        const auto journal = OpenJournal(dir_->Path(), {});
        QCOMPARE(journal->Rows(0, 1).first().operatorNo, kClerk);
    }

    void aJournalThatCannotBeWrittenStopsTheWrite() {
        auto store = Open();
        const Unwritable journal(dir_->FilePath(JournalTable().FileName()));
        if (!journal.IsSet())
            QSKIP("no way here to make a file unwritable");
        PersonRecord record = Person("A01", QStringLiteral("刘一"), "liu yi", "ly");
        QVERIFY(Refusal([&] { store->Insert(record); }).contains(QStringLiteral("日志")));
        QVERIFY(!store->Read("A01"));
    }

    void dictionaries() {
        auto admin = Open(kAdmin);
        auto Shipped = [](const QString &code, const QString &name) {
            DictionaryEntry entry = Entry(QStringLiteral("性别"), code, name);
            entry.source = QStringLiteral("GB/T 2261.1-2003");
            return entry;
        };
        DictionaryStore &dictionaries = admin->Dictionaries();
        QCOMPARE(LoadDictionaryEntries(dir_->Path(), {Shipped("1", "男"), Shipped("2", "女")}), 2);
        dictionaries.Add(Entry("部门", "01", "办公室", "bgs"));
        dictionaries.Add(Entry("部门", "0101", "文印室", "wys", "01"));
        QCOMPARE(Refusal([&] { dictionaries.Add(Entry("部门", "01", "重复")); }),
                 personnel::message::CodeExists);
        QCOMPARE(dictionaries.Dictionaries(), (QStringList{"性别", "部门"}));
        // A shipped entry keeps its code; its name may change.
        QCOMPARE(Refusal([&] { dictionaries.Change("1", Entry("性别", "3", "男性")); }),
                 personnel::message::ShippedCodeFixed);
        dictionaries.Change("1", Entry("性别", "1", "男性", "nx"));
        QCOMPARE(dictionaries.Entries("性别").first().name, QStringLiteral("男性"));
        QCOMPARE(dictionaries.Entries("性别").first().source, QStringLiteral("GB/T 2261.1-2003"));
        // The office's own may change its code while no record uses it.
        dictionaries.Change("0101", Entry("部门", "0102", "文印室", "wys", "01"));
        QCOMPARE(dictionaries.Entries("部门").last().code, QStringLiteral("0102"));
        // In use: neither removed nor recoded, retired and restored.
        PersonRecord record = Person("A01", QStringLiteral("刘一"), "liu yi", "ly");
        record.set(person::Department, "01");
        record.family = {{"", "", "", "", ""}};
        Open()->Insert(record);
        QCOMPARE(Refusal([&] { dictionaries.Remove("部门", "01"); }),
                 personnel::message::CodeInUse);
        QCOMPARE(Refusal([&] { dictionaries.Change("01", Entry("部门", "09", "办公室")); }),
                 personnel::message::CodeInUse);
        dictionaries.SetRetired("部门", "01", true);
        QVERIFY(dictionaries.Entries("部门").first().retired);
        dictionaries.SetRetired("部门", "01", false);
        dictionaries.Remove("部门", "0102");
        QCOMPARE(dictionaries.Entries("部门").size(), 1);
        const QStringList lines = JournalLines(dir_->Path());
        QCOMPARE(lines.filter(QStringLiteral("修改字典|部门|")).size(), 6);
        QVERIFY(lines.contains(QStringLiteral("修改字典|性别|修改 1 男 → 1 男性")));
    }

    void withoutTheFilesOrWithADamagedOne() {
        QFile::remove(dir_->FilePath(QStringLiteral("字典.db")));
        QVERIFY(!HasPersonnelFile(dir_->Path()));
        QCOMPARE(Refusal([&] { Open(); }), personnel::message::MissingTables);
        QCOMPARE(Refusal([&] { CountPersonnel(dir_->Path()); }), personnel::message::MissingTables);
        QFile::remove(dir_->FilePath(QStringLiteral("档案.db")));
        CreatePersonnelFiles(dir_->Path());
        // Not a database: named in the message, and left as it was.
        const QByteArray garbage(8192, 'x');
        dir_->WriteFile(QStringLiteral("档案.db"), garbage);
        const QString message = Refusal([&] { Open(); });
        QVERIFY2(message.contains(QStringLiteral("档案.db")), qPrintable(message));
        QFile file(dir_->FilePath(QStringLiteral("档案.db")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), garbage);
    }

    void aReadOnlyFileIsReadAndRefusesWrites() {
        PersonRecord record = Person("A01", QStringLiteral("刘一"), "liu yi", "ly");
        Open()->Insert(record);
        const Unwritable file(dir_->FilePath(QStringLiteral("档案.db")));
        if (!file.IsSet())
            QSKIP("no way here to make a file unwritable");
        auto store = Open();
        QVERIFY(store->ReadOnly());
        QVERIFY(store->Read("A01"));
        record.set(person::Phone, "1");
        const QString message = Refusal([&] { store->Update("A01", record); });
        QVERIFY2(message.contains(QStringLiteral("档案.db")), qPrintable(message));
    }
};

QTEST_GUILESS_MAIN(PersonnelFilesTest)
#include "test_personnel_files.moc"
