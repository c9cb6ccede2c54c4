// The .xlsx and CSV writers: what an independent reader (openpyxl, read_back.py) and our
// own readers find in their files, and that a failed export leaves no file behind.
#include "CsvReader.h"
#include "CsvWriter.h"
#include "SheetDump.h"
#include "SheetError.h"
#include "XlsxWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QJsonObject ReadBack(const QString &path) {
    QProcess python;
    python.start(INTERCHANGE_PYTHON, {INTERCHANGE_SOURCE "/read_back.py", path});
    if (!python.waitForFinished(120000) || python.exitCode() != 0)
        qWarning() << python.readAllStandardError();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Texts a spreadsheet would take for something else when they are not kept as text.
const QStringList kTricky{"110105199001011234", "0012", "=1+1", "-5", "1990-01-01", "TRUE", "𠀀镕"};
} // namespace

class WritersTest : public QObject {
    Q_OBJECT
private slots:
    void xlsxAsOpenpyxlReadsIt();
    void xlsxReadBackByOurReader();
    void csvAsTheJournalWritesIt();
    void failedExportsLeaveNoFile();
};

void WritersTest::xlsxAsOpenpyxlReadsIt() {
    QTemporaryDir dir;
    const QString path = dir.filePath("名册.xlsx");
    {
        XlsxWriter writer(path);
        const int people = writer.addSheet("人员档案", {"档案号", "性别", "民族"});
        writer.addListSheet("字典", {{"性别", {"男", "女"}}, {"民族", {"汉族", "蒙古族", "回族"}}});
        writer.addDropDown(people, 1, "性别");
        writer.addDropDown(people, 2, "民族");
        writer.addRow(people, {"A001", "男", "汉族"});
        writer.addRow(people, kTricky);
        writer.finish();
    }
    const QJsonArray sheets = ReadBack(path)["sheets"].toArray();
    QCOMPARE(sheets.size(), 2);
    QCOMPARE(sheets[0]["name"].toString(), QStringLiteral("人员档案"));
    const QJsonObject cells = sheets[0]["cells"].toObject();
    QCOMPARE(cells["A1"].toArray()[0].toString(), QStringLiteral("档案号"));
    for (int column = 0; column < kTricky.size(); ++column) {
        const QJsonArray cell = cells[CellName(2, column)].toArray();
        QCOMPARE(cell[0].toString(), kTricky[column]);
        QCOMPARE(cell[1].toString(), QStringLiteral("s")); // a string, never a number or formula
    }
    const QJsonObject lists = sheets[1]["cells"].toObject();
    QCOMPARE(lists["B1"].toArray()[0].toString(), QStringLiteral("民族"));
    QCOMPARE(lists["B4"].toArray()[0].toString(), QStringLiteral("回族"));
    QVERIFY(!lists.contains("A4"));
    const QJsonArray validations = sheets[0]["validations"].toArray();
    QCOMPARE(validations.size(), 2);
    QStringList seen;
    for (const QJsonValue &validation : validations) {
        const QJsonArray v = validation.toArray();
        QCOMPARE(v[2].toString(), QStringLiteral("list"));
        seen << v[0].toString() + u' ' + v[1].toString();
    }
    seen.sort();
    QCOMPARE(seen, (QStringList{"B2:B1048576 '字典'!$A$2:$A$3", "C2:C1048576 '字典'!$B$2:$B$4"}));
}

void WritersTest::xlsxReadBackByOurReader() {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.xlsx");
    XlsxWriter writer(path);
    const int first = writer.addSheet("甲", {"a", "b"});
    const int second = writer.addSheet("乙", {"c"});
    // Sheets written in turns; a long text; empty texts leave no cell.
    const QString longText(32767, QChar(u'长'));
    for (int row = 0; row < 1000; ++row) {
        writer.addRow(first, {QString::number(row), row == 999 ? longText : QString()});
        writer.addRow(second, {QStringLiteral("乙%1").arg(row)});
    }
    writer.finish();
    const auto reader = OpenSheetFile(path);
    QCOMPARE(reader->sheetNames(), (QStringList{"甲", "乙"}));
    const QMap<QString, SheetCell> cells = ReadCells(*reader, 0);
    QCOMPARE(cells.size(), 2 + 1000 + 1);
    QCOMPARE(cells["A1001"].kind, SheetCell::Kind::Text);
    QCOMPARE(cells["A1001"].text, QStringLiteral("999"));
    QCOMPARE(cells["B1001"].text, longText);
    QCOMPARE(ReadCells(*reader, 1)["A1001"].text, QStringLiteral("乙999"));
}

void WritersTest::csvAsTheJournalWritesIt() {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.csv");
    const QStringList tricky = kTricky + QStringList{"a,\"b\"\r\nc", "@SUM(A1)", "'=x", ""};
    CsvWriter writer(path);
    writer.addRow({"档案号", "备注"});
    writer.addRow(tricky);
    writer.finish();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF\xE6\xA1\xA3")); // the mark, then 档
    QVERIFY(bytes.contains(",'=1+1,'-5,"));
    // What the writer marked, the reader takes back as it was.
    CsvReader reader(path);
    const QMap<QString, SheetCell> cells = ReadCells(reader, 0);
    for (int column = 0; column < tricky.size() - 1; ++column)
        QCOMPARE(cells[CellName(1, column)].text, tricky[column]);
}

void WritersTest::failedExportsLeaveNoFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("名册.xlsx");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the export before");
    old.close();
    {
        // Abandoned halfway, as by an error in the rows or a cancel.
        XlsxWriter writer(path);
        writer.addRow(writer.addSheet("人员档案", {"档案号"}), {"A001"});
    }
    {
        XlsxWriter writer(path);
        QVERIFY_THROWS_EXCEPTION(SheetError, writer.addSheet("a/b", {}));
        const int sheet = writer.addSheet("人员档案", {});
        QVERIFY_THROWS_EXCEPTION(SheetError, writer.addRow(sheet, {QString(32768, u'x')}));
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"名册.xlsx"});
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("the export before"));
    QVERIFY_THROWS_EXCEPTION(SheetError, XlsxWriter(dir.filePath("no such folder/x.xlsx")));
    QVERIFY_THROWS_EXCEPTION(SheetError, CsvWriter(dir.filePath("no such folder/x.csv")));
}

QTEST_GUILESS_MAIN(WritersTest)
#include "test_writers.moc"
