// The CSV reader: encodings, quoting, separators and the formula mark our own CSV puts in.
#include "CsvReader.h"
#include "SheetDump.h"
#include "SheetError.h"

#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
std::unique_ptr<CsvReader> FromBytes(const QByteArray &bytes) {
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return std::make_unique<CsvReader>(std::move(buffer), QStringLiteral("名单"));
}

// The rows as "A1=…|B1=…" lines, empty cells left out.
QStringList Rows(SheetReader &reader) {
    reader.openSheet(0);
    QStringList rows;
    QVector<SheetCell> row;
    while (reader.nextRow(row)) {
        QStringList cells;
        for (const SheetCell &cell : row)
            cells << CellName(cell.row, cell.column) + u'=' + cell.text;
        rows << cells.join(u'|');
    }
    return rows;
}
} // namespace

class CsvReaderTest : public QObject {
    Q_OBJECT
private slots:
    void records_data();
    void records();
    void gb18030FromIconv();
    void refusals_data();
    void refusals();
};

void CsvReaderTest::records_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("separator");
    const QStringList plain{"A1=档案号|B1=姓名", "A2=A001|B2=曾小丹"};
    QTest::newRow("UTF-8 with its mark")
        << QByteArray("\xEF\xBB\xBF档案号,姓名\r\nA001,曾小丹\r\n") << plain << ",";
    QTest::newRow("no mark, LF, no last newline")
        << QByteArray("档案号,姓名\nA001,曾小丹") << plain << ",";
    QTest::newRow("semicolon") << QByteArray("档案号;姓名\nA001;曾小丹\n") << plain << ";";
    QTest::newRow("tab") << QByteArray("档案号\t姓名\nA001\t曾小丹\n") << plain << "\t";
    // The separator is the one of the header line; commas in later fields are data.
    QTest::newRow("tab, commas in data")
        << QByteArray("档案号\t姓名\nA,1\t曾,小丹\n")
        << QStringList{"A1=档案号|B1=姓名", "A2=A,1|B2=曾,小丹"} << "\t";
    QTest::newRow("semicolon inside quotes of the header")
        << QByteArray("\"a;b;c\",x\n1,2\n") << QStringList{"A1=a;b;c|B1=x", "A2=1|B2=2"} << ",";
    QTest::newRow("quotes, doubled quotes, line breaks")
        << QByteArray("a,b\r\n\"x,\"\"y\"\"\",\"第一行\r\n第二行\"\r\n")
        << QStringList{"A1=a|B1=b", "A2=x,\"y\"|B2=第一行\r\n第二行"} << ",";
    QTest::newRow("lone CR between records")
        << QByteArray("a,b\rc,d\r") << QStringList{"A1=a|B1=b", "A2=c|B2=d"} << ",";
    QTest::newRow("empty records and fields keep their place")
        << QByteArray("a,,c\n\n,,\n,e\n") << QStringList{"A1=a|C1=c", "B4=e"} << ",";
    // The mark our export puts before a formula-like field comes off; others stay.
    QTest::newRow("formula mark") << QByteArray("'=1+1,\"'-5\",'@x,'abc,''=x\n")
                                  << QStringList{"A1==1+1|B1=-5|C1=@x|D1='abc|E1='=x"} << ",";
}

void CsvReaderTest::records() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, rows);
    QFETCH(QString, separator);
    const auto reader = FromBytes(bytes);
    QCOMPARE(reader->encoding(), QStringLiteral("UTF-8"));
    QCOMPARE(QString(reader->separator()), separator);
    QCOMPARE(Rows(*reader), rows);
    QCOMPARE(Rows(*reader), rows); // opened again, read again
}

void CsvReaderTest::gb18030FromIconv() {
    QTemporaryDir dir;
    const QString utf8 = dir.filePath("utf8.csv");
    const QString gb = dir.filePath("名单.csv");
    QFile file(utf8);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 𠀀 lies outside the BMP: four bytes in GB18030, none of them ASCII.
    file.write("档案号,姓名,备注\r\nA001,曾小丹,\"𠀀,镕\"\r\n");
    file.close();
    QProcess iconv;
    iconv.setStandardOutputFile(gb);
    iconv.start("iconv", {"-f", "UTF-8", "-t", "GB18030", utf8});
    QVERIFY(iconv.waitForFinished());
    QCOMPARE(iconv.exitCode(), 0);
    const auto reader = OpenSheetFile(gb);
    QCOMPARE(reader->format(), QStringLiteral("csv"));
    QCOMPARE(reader->sheetNames(), QStringList{"名单"});
    QCOMPARE(reader->note(), QStringLiteral("GB18030"));
    QCOMPARE(Rows(*reader),
             (QStringList{"A1=档案号|B1=姓名|C1=备注", "A2=A001|B2=曾小丹|C2=𠀀,镕"}));
}

void CsvReaderTest::refusals_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::newRow("quote never closed") << QByteArray("a,b\n\"x,y\n") << "第 2 行的引号没有配对";
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFE"
                                          "a\0,\0b\0",
                                          8)
                            << "UTF-16";
    QTest::newRow("binary") << QByteArray("a,b\n\0\x01\x02", 7) << "不是文本";
    // Neither UTF-8 nor GB18030: 0x80 and 0xFF are never a GB18030 lead byte.
    QTest::newRow("neither encoding") << QByteArray("a,b\n\x80\xFF\n") << "GB18030";
}

void CsvReaderTest::refusals() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    try {
        const auto reader = FromBytes(bytes);
        Rows(*reader);
        QFAIL("read without an error");
    } catch (const SheetError &error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
}

QTEST_GUILESS_MAIN(CsvReaderTest)
#include "test_csv_reader.moc"
