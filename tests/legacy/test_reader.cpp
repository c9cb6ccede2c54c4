// The reader of the earlier system's tables on files written by an independent writer
// (pxlib) and on hand-made ones: every field type and its no-value state, the header's
// facts, versions and block sizes, the block chain.

#include "HandMade.h"
#include "LegacyError.h"
#include "LegacyTable.h"
#include "PxWriter.h"
#include "Render.h"

#include <QTemporaryDir>
#include <QtTest>
extern "C" {
#include <paradox.h>
}

using legacy::FieldType;
using legacy::LegacyTable;

Q_DECLARE_METATYPE(PxCell)

namespace {

QStringList ReadAll(const QString &path, QString *error = nullptr) {
    QStringList cells;
    try {
        LegacyTable table(path);
        QVector<QVariant> values;
        while (table.Next(values)) {
            for (qsizetype i = 0; i < values.size(); ++i)
                cells << Render(values[i], table.TableHeader().fields[i].type == FieldType::Bcd);
        }
    } catch (const LegacyError &e) {
        if (error)
            *error = e.Message();
    }
    return cells;
}

QString Repeat(char c, int n) {
    return QString(n, QLatin1Char(c));
}

} // namespace

class TestReader : public QObject {
    Q_OBJECT

private slots:
    void fieldTypes_data();
    void fieldTypes();
    void headerFacts();
    void manyBlocksKeepRowOrder();
    void handMadeVersionsAndBlocks_data();
    void handMadeVersionsAndBlocks();

private:
    QTemporaryDir dir_;
};

void TestReader::fieldTypes_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("length");
    QTest::addColumn<PxCell>("cell");
    QTest::addColumn<QString>("expected");

    const QByteArray tenDigits("0123456789");
    QTest::newRow("alpha") << pxfAlpha << 10 << PxCell(PxRaw{"abc"}) << "text:abc";
    QTest::newRow("alpha GBK") << pxfAlpha << 10 << PxCell(PxRaw{Gbk("张三丰")}) << "text:张三丰";
    QTest::newRow("alpha full width")
        << pxfAlpha << 10 << PxCell(PxRaw{tenDigits}) << "text:0123456789";
    QTest::newRow("alpha no value") << pxfAlpha << 10 << PxCell(PxNull{}) << "null";
    QTest::newRow("short negative") << pxfShort << 2 << PxCell(PxInt{-2}) << "int:-2";
    QTest::newRow("short zero is a value") << pxfShort << 2 << PxCell(PxInt{0}) << "int:0";
    QTest::newRow("short extremes") << pxfShort << 2 << PxCell(PxInt{-32767}) << "int:-32767";
    QTest::newRow("short no value") << pxfShort << 2 << PxCell(PxNull{}) << "null";
    QTest::newRow("long max") << pxfLong << 4 << PxCell(PxInt{2147483647}) << "int:2147483647";
    QTest::newRow("long minus one") << pxfLong << 4 << PxCell(PxInt{-1}) << "int:-1";
    QTest::newRow("long zero is a value") << pxfLong << 4 << PxCell(PxInt{0}) << "int:0";
    QTest::newRow("long no value") << pxfLong << 4 << PxCell(PxNull{}) << "null";
    QTest::newRow("autoincrement") << pxfAutoInc << 4 << PxCell(PxInt{7}) << "int:7";
    QTest::newRow("number negative") << pxfNumber << 8 << PxCell(PxReal{-54.0}) << "real:-54";
    QTest::newRow("number fraction") << pxfNumber << 8 << PxCell(PxReal{-0.5}) << "real:-0.5";
    QTest::newRow("number zero is a value") << pxfNumber << 8 << PxCell(PxReal{0.0}) << "real:0";
    QTest::newRow("number large") << pxfNumber << 8 << PxCell(PxReal{1e300}) << "real:1e+300";
    QTest::newRow("number no value") << pxfNumber << 8 << PxCell(PxNull{}) << "null";
    QTest::newRow("money") << pxfCurrency << 8 << PxCell(PxReal{12.25}) << "real:12.25";
    QTest::newRow("logical true") << pxfLogical << 1 << PxCell(PxLogical{true}) << "bool:true";
    QTest::newRow("logical false") << pxfLogical << 1 << PxCell(PxLogical{false}) << "bool:false";
    QTest::newRow("logical no value") << pxfLogical << 1 << PxCell(PxNull{}) << "null";
    QTest::newRow("date") << pxfDate << 4 << PxCell(PxDate{2000, 1, 1}) << "date:2000-01-01";
    QTest::newRow("date leap day")
        << pxfDate << 4 << PxCell(PxDate{1996, 2, 29}) << "date:1996-02-29";
    QTest::newRow("date day one") << pxfDate << 4 << PxCell(PxDate{1, 1, 1}) << "date:0001-01-01";
    QTest::newRow("date no value") << pxfDate << 4 << PxCell(PxNull{}) << "null";
    QTest::newRow("time") << pxfTime << 4 << PxCell(PxTime{12, 34, 56}) << "time:12:34:56.000";
    QTest::newRow("time midnight is a value")
        << pxfTime << 4 << PxCell(PxTime{0, 0, 0}) << "time:00:00:00.000";
    QTest::newRow("time no value") << pxfTime << 4 << PxCell(PxNull{}) << "null";
    QTest::newRow("timestamp") << pxfTimestamp << 8 << PxCell(PxStamp{2000, 1, 1, 12, 0, 0})
                               << "stamp:2000-01-01T12:00:00.000";
    QTest::newRow("timestamp late")
        << pxfTimestamp << 8 << PxCell(PxStamp{2024, 12, 31, 23, 59, 59})
        << "stamp:2024-12-31T23:59:59.000";
    QTest::newRow("timestamp no value") << pxfTimestamp << 8 << PxCell(PxNull{}) << "null";
    QTest::newRow("bcd negative") << pxfBCD << 2 << PxCell(PxBcd{"-12.34"}) << "bcd:-12.34";
    QTest::newRow("bcd pads decimals") << pxfBCD << 3 << PxCell(PxBcd{"12.5"}) << "bcd:12.500";
    QTest::newRow("bcd zero is a value") << pxfBCD << 2 << PxCell(PxBcd{"0"}) << "bcd:0.00";
    QTest::newRow("bcd beyond a double")
        << pxfBCD << 2 << PxCell(PxBcd{"12345678901234567890.12"}) << "bcd:12345678901234567890.12";
    QTest::newRow("bcd no value") << pxfBCD << 2 << PxCell(PxNull{}) << "null";
    QTest::newRow("bytes") << pxfBytes << 4 << PxCell(PxRaw{QByteArray("\x01\x00\xff", 3)})
                           << "bytes:0100ff00";
    QTest::newRow("bytes no value") << pxfBytes << 4 << PxCell(PxNull{}) << "null";
    QTest::newRow("memo in the leader")
        << pxfMemoBLOb << 15 << PxCell(PxBlob{"short"}) << "text:short";
    QTest::newRow("memo in a shared block")
        << pxfMemoBLOb << 15 << PxCell(PxBlob{Repeat('x', 299).toLatin1()})
        << "text:" + Repeat('x', 299);
    QTest::newRow("memo in a block of its own")
        << pxfMemoBLOb << 15 << PxCell(PxBlob{Repeat('y', 5000).toLatin1()})
        << "text:" + Repeat('y', 5000);
    QTest::newRow("memo GBK") << pxfMemoBLOb << 11
                              << PxCell(PxBlob{Gbk(QStringLiteral("备注：调入人事科"))})
                              << QStringLiteral("text:备注：调入人事科");
    QTest::newRow("memo no value") << pxfMemoBLOb << 15 << PxCell(PxNull{}) << "null";
    QTest::newRow("blob") << pxfBLOb << 10 << PxCell(PxBlob{QByteArray("\x00\x01\x02", 3)})
                          << "bytes:000102";
}

void TestReader::fieldTypes() {
    QFETCH(int, type);
    QFETCH(int, length);
    QFETCH(PxCell, cell);
    QFETCH(QString, expected);
    const QString path = dir_.filePath(QStringLiteral("%1.db").arg(QTest::currentDataTag()));
    PxTableContent content;
    // A second column after the tested one shows that its width was counted right.
    content.columns = {{"V", type, length}, {"After", pxfShort, 2}};
    content.rows = {{cell, PxInt{42}}};
    content.memoPath = dir_.filePath(QStringLiteral("%1.MB").arg(QTest::currentDataTag()));
    QString error;
    QVERIFY2(WritePxTable(path, content, &error), qPrintable(error));
    const QStringList cells = ReadAll(path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(cells, (QStringList{expected, QStringLiteral("int:42")}));
}

void TestReader::headerFacts() {
    const QString path = dir_.filePath(QStringLiteral("人员.db"));
    PxTableContent content;
    content.columns = {{Gbk(QStringLiteral("编号")), pxfAlpha, 10},
                       {Gbk(QStringLiteral("口令")), pxfAlpha, 20},
                       {Gbk(QStringLiteral("入职")), pxfDate, 4}};
    content.rows = {{PxRaw{"A01"}, PxRaw{"pw"}, PxDate{2001, 9, 1}}};
    content.keyed = true;
    QVERIFY(WritePxTable(path, content));
    LegacyTable table(path);
    const legacy::Header &header = table.TableHeader();
    QCOMPARE(header.codePage, 936);
    QCOMPARE(header.versionId, 12);
    QCOMPARE(header.fileType, 0); // keyed: read through its data blocks all the same
    QCOMPARE(header.recordSize, 34);
    QCOMPARE(header.recordCount, 1u);
    QCOMPARE(header.fields.size(), 3);
    QCOMPARE(header.fields[1].name, QStringLiteral("口令"));
    QCOMPARE(header.fields[2].offset, 30);
    QCOMPARE(ReadAll(path), (QStringList{"text:A01", "text:pw", "date:2001-09-01"}));
}

void TestReader::manyBlocksKeepRowOrder() {
    const QString path = dir_.filePath(QStringLiteral("many.db"));
    PxTableContent content;
    content.columns = {{"N", pxfLong, 4}, {"Name", pxfAlpha, 60}};
    for (int i = 1; i <= 700; ++i)
        content.rows.append({PxInt{i}, PxRaw{QByteArray::number(i * 7)}});
    QVERIFY(WritePxTable(path, content));
    QString error;
    const QStringList cells = ReadAll(path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(cells.size(), 1400);
    for (int i = 1; i <= 700; i += 99) {
        QCOMPARE(cells[2 * (i - 1)], QStringLiteral("int:%1").arg(i));
        QCOMPARE(cells[2 * (i - 1) + 1], QStringLiteral("text:%1").arg(i * 7));
    }
    QCOMPARE(cells.last(), QStringLiteral("text:4900"));
}

void TestReader::handMadeVersionsAndBlocks_data() {
    QTest::addColumn<int>("versionId");
    QTest::addColumn<int>("blockKiB");
    QTest::addColumn<int>("perBlock");
    QTest::addColumn<bool>("reverse");
    QTest::newRow("3.0, 1 KiB blocks of 2") << 3 << 1 << 2 << false;
    QTest::newRow("3.5, 2 KiB") << 4 << 2 << 0 << false;
    QTest::newRow("4.x, 4 KiB, blocks stored backwards") << 5 << 4 << 1 << true;
    QTest::newRow("5.x, 3 KiB") << 10 << 3 << 2 << true;
    QTest::newRow("7.x, 16 KiB") << 12 << 16 << 0 << false;
    QTest::newRow("7.x, 32 KiB, one a block") << 12 << 32 << 1 << true;
}

// Hand-made: code page 936 text (the first byte of "张" is 0xD5, "三" 0xC8 0xFD), a
// logical field with its no-value byte 0, and a short, in several versions and layouts.
void TestReader::handMadeVersionsAndBlocks() {
    QFETCH(int, versionId);
    QFETCH(int, blockKiB);
    QFETCH(int, perBlock);
    QFETCH(bool, reverse);
    HandTable table;
    table.versionId = versionId;
    table.blockKiB = blockKiB;
    table.recordsPerBlock = perBlock;
    table.reverseChain = reverse;
    table.fields = {{0x01, 6, Gbk(QStringLiteral("姓名")), 6},
                    {0x09, 1, Gbk(QStringLiteral("在职")), 1},
                    {0x03, 2, "N", 2}};
    const QByteArray zhangsan("\xD5\xC5\xC8\xFD", 4); // 张三
    table.records = {zhangsan + QByteArray(2, '\0') + "\x81" + "\x80\x01",
                     QByteArray("Li") + QByteArray(4, '\0') + "\x80" + "\x7F\xFF",
                     QByteArray(6, '\0') + QByteArray(1, '\0') + QByteArray(2, '\0')};
    const QString path =
        dir_.filePath(QStringLiteral("hand-%1-%2.db").arg(versionId).arg(blockKiB));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(MakeHandTable(table));
    file.close();
    QString error;
    const QStringList cells = ReadAll(path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(cells, (QStringList{QStringLiteral("text:张三"), "bool:true", "int:1", "text:Li",
                                 "bool:false", "int:-1", "null", "null", "null"}));
    LegacyTable opened(path);
    QCOMPARE(opened.TableHeader().fields[0].name, QStringLiteral("姓名"));
    QCOMPARE(opened.TableHeader().codePage, versionId >= 5 ? 936 : 0);
}

QTEST_GUILESS_MAIN(TestReader)
#include "test_reader.moc"
