// The .xlsx reader on workbooks written by openpyxl and on ones put together part by part
// (tests/interchange/make_fixtures.py): what each cell holds, and every way a file is
// refused.
#include "SheetDump.h"
#include "SheetError.h"
#include "XlsxReader.h"

#include <QtTest>

using Kind = SheetCell::Kind;

class XlsxReaderTest : public QObject {
    Q_OBJECT
private slots:
    void sheetsAndCells();
    void datesInBothSystems();
    void partsNoWriterMakesOnPurpose();
    void mergedRangesAfterTheRows();
    void millionEmptyRowsPassedOver();
    void refusals_data();
    void refusals();
};

void XlsxReaderTest::sheetsAndCells() {
    const auto reader = OpenSheetFile(Fixture("people.xlsx"));
    QCOMPARE(reader->format(), QStringLiteral("xlsx"));
    QCOMPARE(reader->sheetNames(), (QStringList{"人员档案", "学历学位", "空表"}));
    const QMap<QString, SheetCell> cells = ReadCells(*reader, 0);
    struct Expected {
        const char *cell;
        Kind kind;
        QString text;
    };
    const Expected expected[] = {
        {"A1", Kind::Text, "档案号"},
        {"B2", Kind::Text, "曾小丹"},
        {"D2", Kind::Text, "110105199001011234"},
        // A citizen number the sheet turned into a number: its digits are gone.
        {"D3", Kind::Number, "1.101051990010112e+17"},
        {"E2", Kind::Number, "42"},
        {"E3", Kind::Number, "3.5"},
        {"F2", Kind::Boolean, "TRUE"},
        {"F3", Kind::Boolean, "FALSE"},
        {"G2", Kind::Error, "#N/A"},
        {"AB12", Kind::Text, "远处"},
    };
    for (const Expected &e : expected) {
        QVERIFY2(cells.contains(e.cell), e.cell);
        QCOMPARE(cells[e.cell].kind, e.kind);
        QCOMPARE(cells[e.cell].text, e.text);
    }
    QCOMPARE(cells["AB12"].row, 11);
    QCOMPARE(cells["AB12"].column, 27);
    QVERIFY(!cells.contains("G3")); // None is no cell
    QCOMPARE(cells.size(), 7 + 7 + 6 + 1);
    QVERIFY(ReadCells(*reader, 2).isEmpty());
    QCOMPARE(reader->progress(), 1000);
}

void XlsxReaderTest::datesInBothSystems() {
    for (const char *name : {"people.xlsx", "people1904.xlsx"}) {
        XlsxReader reader(Fixture(name));
        QCOMPARE(reader.uses1904Dates(), QByteArray(name) == "people1904.xlsx");
        const QMap<QString, SheetCell> cells = ReadCells(reader, 0);
        QCOMPARE(cells["C2"].kind, Kind::Date);
        QCOMPARE(cells["C2"].text, QStringLiteral("1990-01-01"));
        QCOMPARE(cells["C2"].number, reader.uses1904Dates() ? 31412.0 : 32874.0);
        QCOMPARE(cells["C3"].text, QStringLiteral("2001-02-28 13:30:00"));
    }
}

void XlsxReaderTest::partsNoWriterMakesOnPurpose() {
    XlsxReader reader(Fixture("handmade.xlsx"));
    const QMap<QString, SheetCell> cells = ReadCells(reader, 0);
    // Runs joined, the phonetic guide left out; inline strings; formulas by their result.
    QCOMPARE(cells["B1"].text, QStringLiteral("曾小 丹"));
    QCOMPARE(cells["C1"].text, QStringLiteral("内联"));
    QCOMPARE(cells["A2"].kind, Kind::Number);
    QCOMPARE(cells["A2"].text, QStringLiteral("2"));
    QVERIFY(cells["A2"].formula);
    QCOMPARE(cells["B2"].text, QStringLiteral("ab"));
    // A formula with no result kept is no value to import.
    QCOMPARE(cells["C2"].kind, Kind::Error);
    QVERIFY(cells["C2"].formula);
    QVERIFY(cells["C2"].text.isEmpty());
    // A custom format with 年月日 is a date; a percentage is not.
    QCOMPARE(cells["D2"].kind, Kind::Date);
    QCOMPARE(cells["D2"].text, QStringLiteral("2020-01-01"));
    QCOMPARE(cells["E2"].kind, Kind::Number);
    // Cells and rows without references follow the ones before.
    QCOMPARE(cells["A3"].kind, Kind::Boolean);
    QCOMPARE(cells["C3"].text, QStringLiteral("#DIV/0!"));
    QVERIFY(!cells.contains("A5")); // formatted, empty
    QCOMPARE(cells["B5"].text, QStringLiteral("档案号"));
}

void XlsxReaderTest::mergedRangesAfterTheRows() {
    XlsxReader reader(Fixture("people.xlsx"));
    ReadCells(reader, 1);
    QCOMPARE(reader.mergedRanges().size(), 1);
    QCOMPARE(reader.mergedRanges()[0].name(), QStringLiteral("A1:B1"));
    ReadCells(reader, 0);
    QVERIFY(reader.mergedRanges().isEmpty());
}

void XlsxReaderTest::millionEmptyRowsPassedOver() {
    XlsxReader reader(Fixture("empty_rows.xlsx"));
    reader.openSheet(0);
    QVector<SheetCell> row;
    QVERIFY(reader.nextRow(row));
    QCOMPARE(row.size(), 1);
    QCOMPARE(CellName(row[0].row, row[0].column), QStringLiteral("C1000000"));
    QCOMPARE(row[0].text, QStringLiteral("末行"));
    QVERIFY(!reader.nextRow(row));
}

void XlsxReaderTest::refusals_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message"); // a part of the message the user reads
    QTest::newRow("0 bytes") << "empty.xlsx"
                             << "空的";
    QTest::newRow("password") << "encrypted.xlsx"
                              << "设有密码";
    QTest::newRow("not a zip") << "not_a_zip.xlsx"
                               << "不是 zip";
    QTest::newRow("cut short") << "truncated.xlsx"
                               << "";
    QTest::newRow("XML cut short") << "truncated_xml.xlsx"
                                   << "sheet1.xml";
    QTest::newRow("string index") << "bad_index.xlsx"
                                  << "单元格 A1 引用了第 99999999999 个共享字符串";
    QTest::newRow("row beyond") << "bad_row.xlsx"
                                << "行号 1048577 超出";
    QTest::newRow("column beyond") << "bad_column.xlsx"
                                   << "XFE1";
    QTest::newRow("declared size") << "declared_huge.xlsx"
                                   << "工作簿过大";
    QTest::newRow("size understated") << "understated.xlsx"
                                      << "sheet1.xml";
    QTest::newRow("zip bomb") << "bomb.xlsx"
                              << "压缩炸弹";
    QTest::newRow("missing") << "no such file.xlsx"
                             << "不存在";
}

void XlsxReaderTest::refusals() {
    QFETCH(QString, file);
    QFETCH(QString, message);
    try {
        const auto reader = OpenSheetFile(Fixture(file.toUtf8().constData()));
        for (int sheet = 0; sheet < reader->sheetNames().size(); ++sheet)
            ReadCells(*reader, sheet);
        QFAIL("read without an error");
    } catch (const SheetError &error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        QVERIFY(!error.message().isEmpty());
    }
}

QTEST_GUILESS_MAIN(XlsxReaderTest)
#include "test_xlsx_reader.moc"
