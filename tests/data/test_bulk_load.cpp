// Loading rows into new table files: each value is stored by its type, nothing stays
// without a commit, a file that is there already is refused and left alone, the
// case-blind index is back after the load and finds the case twins, and a copy of a
// directory's tables keeps their rows in order.

#include "Exceptions.h"
#include "NewTableFiles.h"
#include "Schema.h"
#include "TableCopy.h"
#include "TempDataDir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

Q_DECLARE_METATYPE(CaseTwin)

namespace {
// The first column of every row of `sql` on the file at `path`, as text.
QStringList Query(const QString &path, const QByteArray &sql) {
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    QStringList rows;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW)
            rows << QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    } else {
        rows << QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

// One column without a declared type, so that the file keeps what the load gave it.
const TableDef &Untyped() {
    static const TableDef def{QStringLiteral("值"), {{QStringLiteral("v"), QString()}}, {}};
    return def;
}

void LoadNumbers(const QStringList &numbers, QTemporaryDir &dir) {
    NewTableFiles files(dir.path());
    files.StartTable(PersonnelTable());
    for (const QString &number : numbers)
        files.Insert({number, QVariant(), QStringLiteral("某人"), QVariant(), QVariant()});
    files.FinishTable();
    files.Commit();
}
} // namespace

class BulkLoadTest : public QObject {
    Q_OBJECT

private slots:
    void valueStoredByItsType_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("stored"); // as SQL's quote() shows it
        QTest::newRow("no value") << QVariant() << "NULL";
        QTest::newRow("flag") << QVariant(true) << "1";
        QTest::newRow("integer") << QVariant(qlonglong(-7)) << "-7";
        QTest::newRow("real") << QVariant(2.5) << "2.5";
        QTest::newRow("bytes") << QVariant(QByteArray("\x01\xff", 2)) << "X'01FF'";
        QTest::newRow("date") << QVariant(QDate(2024, 2, 29)) << "'2024-02-29'";
        QTest::newRow("time") << QVariant(QTime(8, 5, 3)) << "'08:05:03'";
        QTest::newRow("time with ms") << QVariant(QTime(8, 5, 3, 20)) << "'08:05:03.020'";
        QTest::newRow("timestamp")
            << QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC))
            << "'2024-01-02 03:04:05'";
        QTest::newRow("text that looks like a number")
            << QVariant(QStringLiteral("007")) << "'007'";
        QTest::newRow("Chinese text") << QVariant(QStringLiteral("张三")) << "'张三'";
    }
    void valueStoredByItsType() {
        QFETCH(QVariant, value);
        QFETCH(QString, stored);
        QTemporaryDir dir;
        NewTableFiles files(dir.path());
        files.StartTable(Untyped());
        files.Insert({value});
        files.FinishTable();
        files.Commit();
        QCOMPARE(Query(dir.filePath(Untyped().FileName()), "SELECT quote(v) FROM \"值\""),
                 QStringList{stored});
    }

    // Also after a table was finished: the load is all or nothing.
    void nothingStaysWithoutCommit() {
        QTemporaryDir dir;
        {
            NewTableFiles files(dir.path());
            files.StartTable(IdentityTable());
            files.Insert({QStringLiteral("A1"), QStringLiteral("管理员")});
            files.FinishTable();
            files.StartTable(PermissionTable());
            files.Insert({QStringLiteral("A1"), true, false, QVariant(), true, true, true});
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 QStringList());
    }

    void existingFileRefusedAndLeftAlone() {
        QTemporaryDir dir;
        const QString kept = dir.filePath(IdentityTable().FileName());
        QFile file(kept);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not ours");
        file.close();
        {
            NewTableFiles files(dir.path());
            files.StartTable(PersonnelTable());
            files.FinishTable();
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, files.StartTable(IdentityTable()));
        }
        QVERIFY(!QFile::exists(dir.filePath(PersonnelTable().FileName())));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("not ours"));
    }

    void caseTwins_data() {
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QVector<CaseTwin>>("twins");
        QTest::newRow("none") << QStringList{"a1", "a2", "b1"} << QVector<CaseTwin>{};
        QTest::newRow("each later twin, naming the first")
            << QStringList{"a1", "B2", "A1", "b2", "a1"}
            << QVector<CaseTwin>{{3, "A1", 1}, {4, "b2", 2}, {5, "a1", 1}};
        QTest::newRow("empty numbers are no twins")
            << QStringList{"", "x", ""} << QVector<CaseTwin>{};
        QTest::newRow("letters only: non-ASCII case not folded")
            << QStringList{"Ä1", "ä1"} << QVector<CaseTwin>{};
    }
    void caseTwins() {
        QFETCH(QStringList, numbers);
        QFETCH(QVector<CaseTwin>, twins);
        QTemporaryDir dir;
        NewTableFiles files(dir.path());
        files.StartTable(PersonnelTable());
        for (const QString &number : numbers)
            files.Insert({number, QVariant(), QStringLiteral("某人"), QVariant(), QVariant()});
        files.FinishTable();
        const QVector<CaseTwin> found = files.CaseTwins(Col::JobNo);
        QCOMPARE(found.size(), twins.size());
        for (qsizetype i = 0; i < found.size(); ++i) {
            QCOMPARE(found[i].row, twins[i].row);
            QCOMPARE(found[i].text, twins[i].text);
            QCOMPARE(found[i].firstRow, twins[i].firstRow);
        }
    }

    // Dropped for the load, the index must be there again in the committed file.
    void indexMadeAgain() {
        QTemporaryDir dir;
        LoadNumbers({"a1", "b1"}, dir);
        QCOMPARE(Query(dir.filePath(PersonnelTable().FileName()),
                       "SELECT name FROM sqlite_master WHERE type = 'index'"),
                 QStringList{"人员_编号"});
    }

    void copyKeepsRowsInOrder() {
        TempDataDir source;
        source.AddIdentity(QStringLiteral("B2"), QStringLiteral("职员"));
        source.AddIdentity(QStringLiteral("A1"), QStringLiteral("管理员"));
        source.AddPermission(QStringLiteral("A1"), {"True", "False", "", "True", "True", "False"});
        source.AddOperatorStored(QStringLiteral("zhang"), QString(), QStringLiteral("张三"),
                                 QStringLiteral("A1"), QStringLiteral("管理员"));
        QTemporaryDir target;
        NewTableFiles files(target.path());
        QCOMPARE(CopyTableFiles(source.Path(), files), qint64(4));
        files.Commit();
        QCOMPARE(Query(target.filePath(IdentityTable().FileName()),
                       "SELECT \"编号\" || '/' || \"名称\" FROM \"身份\" ORDER BY rowid"),
                 (QStringList{"B2/职员", "A1/管理员"}));
        QCOMPARE(Query(target.filePath(PermissionTable().FileName()),
                       "SELECT quote(\"人事档案\") || quote(\"报表打印\") || quote(\"工资管理\") "
                       "|| quote(\"人员管理\") FROM \"权限\""),
                 QStringList{"10NULL0"});
        QCOMPARE(
            Query(target.filePath(PersonnelTable().FileName()),
                  "SELECT \"编号\" || '/' || \"姓名\" || '/' || quote(\"口令\") FROM \"人员\""),
            QStringList{"zhang/张三/NULL"});
    }
};

QTEST_GUILESS_MAIN(BulkLoadTest)
#include "test_bulk_load.moc"
