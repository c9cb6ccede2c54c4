// 数据浏览's model: the rows of a journal reader newest first, read in blocks from the
// nearer end and a few kept, failures shown once; the cells as the grid shows them.
#include "Exceptions.h"
#include "JournalModel.h"

#include <QSignalSpy>
#include <QtTest>
#include <ctime>

namespace {
// A journal of `rows` rows whose 对象 is its place from the oldest ("0" the oldest); what
// the model asks is noted.
class FakeReader : public JournalReader {
public:
    struct Call {
        int position, count;
        bool oldestFirst;
    };
    explicit FakeReader(int rows, QVector<Call> *calls = nullptr) : rows_(rows), calls_(calls) {}

    int Count() override {
        if (failCount)
            throw EDatabaseError(QStringLiteral("无法读取日志表"));
        return rows_;
    }
    QVector<JournalRow> Rows(int position, int count, bool oldestFirst) override {
        if (calls_)
            calls_->append({position, count, oldestFirst});
        if (failRows)
            throw EDatabaseError(QStringLiteral("日志表已损坏"));
        QVector<JournalRow> rows;
        for (int i = position; i < qMin(position + count - shortBy, rows_); ++i) {
            const int oldest = oldestFirst ? i : rows_ - 1 - i;
            rows.append({"2026-12-17T15:32:36.123Z",
                         "ws1",
                         "clerk",
                         "admin",
                         "登录成功",
                         QString::number(oldest),
                         {}});
        }
        return rows;
    }

    bool failCount = false;
    bool failRows = false;
    int shortBy = 0; // each read gives that many rows fewer than asked

private:
    int rows_;
    QVector<Call> *calls_;
};

constexpr int kTarget = 5; // 对象's column

QString Target(const TJournalModel &model, int row) {
    return model.index(row, kTarget).data().toString();
}
} // namespace

class JournalModelTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        qputenv("TZ", "CST-8"); // UTC+8
        tzset();
    }

    // Every row in its place, newest first, across block edges, from either end.
    void newestFirstEverywhere_data() {
        QTest::addColumn<int>("rows");
        for (int rows : {0, 1, 2, TJournalModel::kBlockRows - 1, TJournalModel::kBlockRows,
                         TJournalModel::kBlockRows + 1, 5 * TJournalModel::kBlockRows + 17})
            QTest::addRow("%d rows", rows) << rows;
    }
    void newestFirstEverywhere() {
        QFETCH(int, rows);
        TJournalModel model;
        model.SetReader(std::make_unique<FakeReader>(rows));
        QCOMPARE(model.rowCount(), rows);
        QCOMPARE(model.columnCount(), 7);
        // From the bottom up and from the top down: whichever end a block is read from.
        for (int r = rows - 1; r >= 0; --r)
            QCOMPARE(Target(model, r), QString::number(rows - 1 - r));
        for (int r = 0; r < rows; ++r)
            QCOMPARE(Target(model, r), QString::number(rows - 1 - r));
        QCOMPARE(model.index(rows, kTarget).data().toString(), QString());
    }

    // Opening reads one block of the newest rows; the last row (Ctrl+End) reads one block
    // of the oldest, from position 0 of the oldest-first order: neither end costs a skip.
    void eachEndIsOneShortRead() {
        QVector<FakeReader::Call> calls;
        const int rows = 1000000;
        TJournalModel model;
        model.SetReader(std::make_unique<FakeReader>(rows, &calls));
        QVERIFY(calls.isEmpty()); // the count alone
        QCOMPARE(Target(model, 0), QString::number(rows - 1));
        QCOMPARE(Target(model, 5), QString::number(rows - 6));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].position, 0);
        QCOMPARE(calls[0].count, TJournalModel::kBlockRows);
        QVERIFY(!calls[0].oldestFirst);

        QCOMPARE(Target(model, rows - 1), "0");
        QCOMPARE(calls.size(), 2);
        QVERIFY(calls[1].oldestFirst);
        QCOMPARE(calls[1].position, 0);
        QCOMPARE(calls[1].count, rows % TJournalModel::kBlockRows);
    }

    // A few blocks are kept: going back to one of them reads nothing; once more blocks
    // were read than are kept, the one unused longest is read again.
    void keepsTheLastFewBlocks() {
        QVector<FakeReader::Call> calls;
        TJournalModel model;
        model.SetReader(std::make_unique<FakeReader>(100000, &calls));
        const int block = TJournalModel::kBlockRows;
        for (int b = 0; b < TJournalModel::kKeptBlocks; ++b)
            Target(model, b * block);
        QCOMPARE(calls.size(), TJournalModel::kKeptBlocks);
        for (int b = 0; b < TJournalModel::kKeptBlocks; ++b)
            Target(model, b * block + 1);
        QCOMPARE(calls.size(), TJournalModel::kKeptBlocks);

        Target(model, 1); // block 0 is now the one used last; block 1 goes next
        Target(model, TJournalModel::kKeptBlocks * block);
        QCOMPARE(calls.size(), TJournalModel::kKeptBlocks + 1);
        Target(model, 2);
        QCOMPARE(calls.size(), TJournalModel::kKeptBlocks + 1);
        Target(model, block);
        QCOMPARE(calls.size(), TJournalModel::kKeptBlocks + 2);
    }

    // A read that fails leaves the cells empty and is said once, after the paint; it is
    // not tried again for every cell until a new reader comes.
    void failedReadSaidOnce() {
        QVector<FakeReader::Call> calls;
        auto reader = std::make_unique<FakeReader>(500, &calls);
        reader->failRows = true;
        TJournalModel model;
        QSignalSpy failures(&model, &TJournalModel::ReadFailed);
        model.SetReader(std::move(reader));
        QCOMPARE(Target(model, 0), QString());
        QCOMPARE(Target(model, 499), QString());
        QCOMPARE(failures.size(), 0); // queued: the view may be painting
        QTRY_COMPARE(failures.size(), 1);
        QCOMPARE(failures[0][0].toString(), QStringLiteral("日志表已损坏"));
        QCOMPARE(calls.size(), 1);

        model.SetReader(std::make_unique<FakeReader>(500, &calls));
        QCOMPARE(Target(model, 0), "499");
        QTest::qWait(10);
        QCOMPARE(failures.size(), 1);
    }

    // A count that fails leaves the model empty and passes the error on.
    void failedCountLeavesItEmpty() {
        TJournalModel model;
        model.SetReader(std::make_unique<FakeReader>(10));
        auto reader = std::make_unique<FakeReader>(10);
        reader->failCount = true;
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, model.SetReader(std::move(reader)));
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.HasReader());
    }

    // A read that gives fewer rows than asked (rows gone since the count, 清理日志
    // meanwhile) leaves the rest of its block empty.
    void shortReadLeavesTheRestEmpty() {
        auto reader = std::make_unique<FakeReader>(300);
        reader->shortBy = 10;
        TJournalModel model;
        model.SetReader(std::move(reader));
        const int lastGiven = TJournalModel::kBlockRows - 11;
        QCOMPARE(Target(model, lastGiven), QString::number(299 - lastGiven));
        QCOMPARE(Target(model, lastGiven + 1), QString());
        QCOMPARE(Target(model, TJournalModel::kBlockRows - 1), QString());
    }

    void cellsAsShown_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("UTC to local time, to the second") << "2026-12-17T15:32:36.123Z"
                                                          << "2026-12-17 23:32:36";
        QTest::newRow("across midnight") << "2026-12-31T16:00:00.000Z"
                                         << "2027-01-01 00:00:00";
        QTest::newRow("no such time: as kept") << "昨天"
                                               << "昨天";
        QTest::newRow("empty") << ""
                               << "";
    }
    void cellsAsShown() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        const JournalRow row{
            stored, "ws1", "clerk", "admin", "修改权限", "A1", "人事档案：False→True"};
        QCOMPARE(JournalCells(row), QStringList({shown, "ws1", "clerk", "admin", "修改权限", "A1",
                                                 "人事档案：False→True"}));
    }

    // Many rows in a go, as the grid's blocks and 导出 convert them, come out as each on its
    // own: across a change to and from summer time, in zones a half or three quarters of an
    // hour off, and with texts that are no time, between times of one minute.
    void manyRowsAsEachOnItsOwn_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("from"); // UTC, the first of 600 rows 17 seconds apart
        QTest::newRow("into summer time")
            << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3") << "2026-03-29T00:00:00.000Z";
        QTest::newRow("out of summer time")
            << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3") << "2026-10-25T00:00:00.000Z";
        QTest::newRow("half an hour off") << QByteArray("IST-5:30") << "2026-12-31T18:00:00.000Z";
        QTest::newRow("three quarters off") << QByteArray("NPT-5:45") << "2026-12-31T18:00:00.000Z";
    }
    void manyRowsAsEachOnItsOwn() {
        QFETCH(QByteArray, zone);
        QFETCH(QString, from);
        const QByteArray kept = qgetenv("TZ");
        qputenv("TZ", zone);
        tzset();
        const QDateTime start = QDateTime::fromString(from, Qt::ISODateWithMs);
        QStringList times;
        for (int i = 0; i < 600; ++i) {
            const QString time =
                start.addSecs(17 * i).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
            times << time;
            if (i % 100 == 7) // the same minute, its seconds no time; then no time at all
                times << time.left(17) + "75.000Z" << time.left(16) << time + " "
                      << "";
        }
        TJournalCells cells;
        for (const QString &time : std::as_const(times)) {
            const JournalRow row{time, "ws1", "wang", "admin", "登录成功", "admin", ""};
            QCOMPARE(cells(row), JournalCells(row));
        }
        qputenv("TZ", kept);
        tzset();
    }

    // Titles in the journal's order; cells can be chosen but not edited; the row
    // indicator follows the current row.
    void titlesFlagsAndIndicator() {
        TJournalModel model;
        model.SetReader(std::make_unique<FakeReader>(3));
        QStringList titles;
        for (int c = 0; c < model.columnCount(); ++c)
            titles << model.headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles,
                 QStringList({"时间", "工作站", "系统用户", "操作员", "事件", "对象", "内容"}));
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(!model.setData(model.index(0, 0), "x"));
        QSignalSpy headers(&model, &QAbstractItemModel::headerDataChanged);
        model.SetCurrentRow(1);
        QCOMPARE(model.headerData(1, Qt::Vertical).toString(), QStringLiteral("▶"));
        QCOMPARE(model.headerData(0, Qt::Vertical).toString(), QString());
        model.SetCurrentRow(2);
        QCOMPARE(model.headerData(1, Qt::Vertical).toString(), QString());
        QCOMPARE(headers.size(), 3); // row 1 on, row 1 off, row 2 on
    }
};

QTEST_MAIN(JournalModelTest)
#include "test_journal_model.moc"
