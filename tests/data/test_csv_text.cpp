// The CSV writer the journal's export uses: RFC 4180 quoting, and no field a spreadsheet
// would take for a formula.
#include "CsvText.h"

#include <QtTest>

class CsvTextTest : public QObject {
    Q_OBJECT
private slots:
    void field_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "admin"
                               << "admin";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("Chinese, full-width punctuation") << "姓名：王芳；身份：A1 系统管理员"
                                                         << "姓名：王芳；身份：A1 系统管理员";
        QTest::newRow("comma") << "a,b"
                               << "\"a,b\"";
        QTest::newRow("quotes doubled") << "say \"hi\""
                                        << "\"say \"\"hi\"\"\"";
        QTest::newRow("line feed") << "a\nb"
                                   << "\"a\nb\"";
        QTest::newRow("CR LF") << "a\r\nb"
                               << "\"a\r\nb\"";
        QTest::newRow("=") << "=1+2"
                           << "'=1+2";
        QTest::newRow("+") << "+1"
                           << "'+1";
        QTest::newRow("-") << "-1"
                           << "'-1";
        QTest::newRow("@") << "@SUM(A1)"
                           << "'@SUM(A1)";
        QTest::newRow("tab") << "\t=1"
                             << "'\t=1";
        QTest::newRow("carriage return first: marked and quoted") << "\r=1"
                                                                  << "\"'\r=1\"";
        QTest::newRow("formula with a comma and quotes: marked, then quoted")
            << "=HYPERLINK(\"http://x\",\"y\")"
            << "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"";
        QTest::newRow("a sign further in is plain") << "a=b-c+d@e"
                                                    << "a=b-c+d@e";
        QTest::newRow("a leading space is not a formula's start") << " =1"
                                                                  << " =1";
        QTest::newRow("a quote alone") << "'"
                                       << "'";
        QTest::newRow("a quote before plain text stays as it is") << "'abc"
                                                                  << "'abc";
        // Read back with its mark taken off, every text must come out as it went in.
        QTest::newRow("already marked: marked again") << "'=x"
                                                      << "''=x";
        QTest::newRow("marked twice: once more") << "''-1"
                                                 << "'''-1";
    }
    void field() {
        QFETCH(QString, value);
        QFETCH(QString, field);
        QCOMPARE(CsvField(value), field);
        if (!field.startsWith(u'"'))
            QCOMPARE(CsvUnmarked(field), value);
    }

    void record_data() {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("record");
        QTest::newRow("fields and CR LF")
            << QStringList{"时间", "操作员", "内容"} << "时间,操作员,内容\r\n";
        QTest::newRow("empty fields keep their places") << QStringList{"", "x", ""} << ",x,\r\n";
        QTest::newRow("one empty field") << QStringList{""} << "\r\n";
        QTest::newRow("each field on its own")
            << QStringList{"a,b", "=c", "d\"e"} << "\"a,b\",'=c,\"d\"\"e\"\r\n";
    }
    void record() {
        QFETCH(QStringList, values);
        QFETCH(QString, record);
        QCOMPARE(CsvRecord(values), record);
    }
};

QTEST_APPLESS_MAIN(CsvTextTest)
#include "test_csv_text.moc"
