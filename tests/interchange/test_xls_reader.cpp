// The .xls reader on a workbook xlwt wrote (make_fixtures.py).
#include "SheetDump.h"
#include "SheetError.h"

#include <QtTest>

using Kind = SheetCell::Kind;

class XlsReaderTest : public QObject {
    Q_OBJECT
private slots:
    void sheetsAndCells();
};

void XlsReaderTest::sheetsAndCells() {
    const auto reader = OpenSheetFile(Fixture("people.xls"));
    QCOMPARE(reader->format(), QStringLiteral("xls"));
    QCOMPARE(reader->sheetNames(), (QStringList{"人员档案", "简历"}));
    const QMap<QString, SheetCell> cells = ReadCells(*reader, 0);
    QCOMPARE(cells["A1"].text, QStringLiteral("档案号"));
    QCOMPARE(cells["B2"].text, QStringLiteral("曾小丹"));
    QCOMPARE(cells["C2"].kind, Kind::Date);
    QCOMPARE(cells["C2"].text, QStringLiteral("1990-01-01"));
    QCOMPARE(cells["C2"].number, 32874.0);
    QCOMPARE(cells["D2"].kind, Kind::Number);
    QCOMPARE(cells["D2"].text, QStringLiteral("42"));
    QCOMPARE(cells["F4"].text, QStringLiteral("3.5"));
    QCOMPARE(cells.size(), 4 + 4 + 1);
    QCOMPARE(ReadCells(*reader, 1)["A1"].text, QStringLiteral("起始时间"));
}

QTEST_GUILESS_MAIN(XlsReaderTest)
#include "test_xls_reader.moc"
