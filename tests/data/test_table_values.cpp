// Values as the windows see them: text cut to the column's width in GB18030 bytes at a
// character boundary, flags as "True"/"False"/"" (also from odd stored values), column
// types, and Locate's matching rules.

#include "Exceptions.h"
#include "Table.h"
#include "TableFixture.h"

#include <QTemporaryDir>
#include <QTest>

class TableValues : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString path_;
    std::unique_ptr<TTable> table_;

    TTable &Open(const QString &create, const QString &rows = QString()) {
        table_.reset();
        fixture::RemoveTable(path_);
        fixture::Exec(path_, create + rows);
        table_ = std::make_unique<TTable>(QStringLiteral("Table1"));
        table_->SetDatabaseName(dir_.path());
        table_->SetTableName(QStringLiteral("v"));
        table_->Open();
        return *table_;
    }

private slots:
    void initTestCase() { path_ = dir_.filePath(QStringLiteral("v.db")); }
    void cleanup() { table_.reset(); }

    void widthCut_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        const QString ext = QString::fromUcs4(U"\U00020000"); // CJK Ext. B: 4 bytes
        const QString thai = QString::fromUcs4(U"\u0E01");    // outside GBK: 4 bytes
        QTest::newRow("ASCII over the width") << 4 << "ABCDEF"
                                              << "ABCD";
        QTest::newRow("ASCII that fits") << 4 << "ABCD"
                                         << "ABCD";
        QTest::newRow("GBK text that fits exactly") << 4 << "中文"
                                                    << "中文";
        QTest::newRow("GBK: never half a character") << 5 << "中文字"
                                                     << "中文";
        QTest::newRow("mixed, odd width") << 5 << "ab中文"
                                          << "ab中";
        QTest::newRow("mixed, cut before a wide char") << 3 << "a中b"
                                                       << "a中";
        QTest::newRow("one byte short of a char") << 1 << "中"
                                                  << "";
        QTest::newRow("outside GBK counts 4 bytes") << 5 << "a" + ext + "b"
                                                    << "a" + ext;
        QTest::newRow("outside GBK not split") << 4 << "a" + ext << "a";
        QTest::newRow("BMP outside GBK") << 6 << "中" + thai + "x"
                                         << "中" + thai;
        QTest::newRow("BMP outside GBK not split") << 5 << "中" + thai << "中";
        QTest::newRow("unlimited width")
            << 0 << QString(5000, QChar(u'字')) << QString(5000, QChar(u'字'));
        QTest::newRow("quotes and SQL stay text") << 30 << "x'); DROP TABLE v;--"
                                                  << "x'); DROP TABLE v;--";
    }
    void widthCut() {
        QFETCH(int, width);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        const QString type = width > 0 ? QStringLiteral("VARCHAR(%1)").arg(width) : "TEXT";
        TTable &t = Open(QStringLiteral("CREATE TABLE v (s %1);").arg(type));
        QCOMPARE(t.Fields(0).Size(), width);
        t.Insert();
        t.Fields(0).SetAsString(typed);
        QCOMPARE(t.Fields(0).AsString(), stored); // cut when written, not only when stored
        t.Post();
        QCOMPARE(t.Fields(0).AsString(), stored);
        QCOMPARE(fixture::Column(path_, "SELECT coalesce(s, '') FROM v"), QStringList{stored});
    }

    void declaredTypes_data() {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<int>("size");
        QTest::newRow("VARCHAR(10)") << "VARCHAR(10)" << false << 10;
        QTest::newRow("lower case, blanks") << "varchar ( 20 )" << false << 20;
        QTest::newRow("CHAR(4)") << "CHAR(4)" << false << 4;
        QTest::newRow("NUMERIC(10,2)") << "NUMERIC(10,2)" << false << 10;
        QTest::newRow("TEXT") << "TEXT" << false << 0;
        QTest::newRow("INTEGER") << "INTEGER" << false << 0;
        QTest::newRow("no type") << "" << false << 0;
        QTest::newRow("BOOLEAN") << "BOOLEAN" << true << 0;
        QTest::newRow("bool") << "bool" << true << 0;
        QTest::newRow("LOGICAL") << "LOGICAL" << true << 0;
        QTest::newRow("BOOLEANS is not a flag") << "BOOLEANS" << false << 0;
    }
    void declaredTypes() {
        QFETCH(QString, declared);
        QFETCH(bool, flag);
        QFETCH(int, size);
        if (fixture::OnServer() && QStringList({"", "LOGICAL", "BOOLEANS"}).contains(declared))
            QSKIP("a type only a file can declare");
        TTable &t = Open(QStringLiteral("CREATE TABLE v (c %1);").arg(declared));
        QCOMPARE(t.Fields(0).DataType() == TFieldType::ftBoolean, flag);
        QCOMPARE(t.Fields(0).Size(), size);
    }

    void flagsWrittenAndRead_data() {
        QTest::addColumn<QString>("typed"); // "<bool:1>" etc. use SetAsBoolean/Clear
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("isNull");
        QTest::addColumn<bool>("asBoolean");
        QTest::newRow("True") << "True"
                              << "True"
                              << "1" << false << true;
        QTest::newRow("TRUE, any case") << "TRUE"
                                        << "True"
                                        << "1" << false << true;
        QTest::newRow("false") << "false"
                               << "False"
                               << "0" << false << false;
        QTest::newRow("empty text is no value") << ""
                                                << ""
                                                << "<null>" << true << false;
        QTest::newRow("SetAsBoolean(true)") << "<bool:1>"
                                            << "True"
                                            << "1" << false << true;
        QTest::newRow("SetAsBoolean(false)") << "<bool:0>"
                                             << "False"
                                             << "0" << false << false;
        QTest::newRow("Clear") << "<clear>"
                               << ""
                               << "<null>" << true << false;
    }
    void flagsWrittenAndRead() {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QFETCH(bool, isNull);
        QFETCH(bool, asBoolean);
        TTable &t =
            Open("CREATE TABLE v (k VARCHAR(4), f BOOLEAN);", "INSERT INTO v VALUES ('a', TRUE);");
        t.Edit();
        TField &f = t.Fields(1);
        if (typed == "<bool:1>" || typed == "<bool:0>")
            f.SetAsBoolean(typed == "<bool:1>");
        else if (typed == "<clear>")
            f.Clear();
        else
            f.SetAsString(typed);
        t.Post();
        QCOMPARE(f.AsString(), text);
        QCOMPARE(f.IsNull(), isNull);
        QCOMPARE(f.AsBoolean(), asBoolean);
        QCOMPARE(fixture::Column(path_, "SELECT f FROM v"), QStringList{stored});
    }

    void aNewRowsFlagsHoldNoValue() {
        TTable &t = Open("CREATE TABLE v (k VARCHAR(4), f BOOLEAN);");
        QCOMPARE(t.Fields(1).AsString(), QString()); // no rows at all
        t.Insert();
        t.Fields(0).SetAsString("k");
        t.Post();
        QCOMPARE(t.Fields(1).AsString(), QString()); // not "False"
        QVERIFY(t.Fields(1).IsNull());
        QCOMPARE(t.ValueAt(0, 1), QVariant());
    }

    void aFlagRefusesOtherText() {
        TTable &t = Open("CREATE TABLE v (f BOOLEAN);", "INSERT INTO v VALUES (FALSE);");
        t.Edit();
        try {
            t.Fields(0).SetAsString("yes");
            QFAIL("a flag took 'yes'");
        } catch (const EDatabaseError &e) {
            QCOMPARE(e.Message(), QStringLiteral("Table1: 'yes' 不是有效的逻辑值"));
        }
        QCOMPARE(t.Fields(0).AsString(), QStringLiteral("False"));
    }

    // Files made by hand may hold anything in a flag column.
    void flagsReadLeniently_data() {
        QTest::addColumn<QString>("storedSql");
        QTest::addColumn<QString>("text");
        for (const char *truth :
             {"1", "2", "-1", "0.5", "'true'", "'T'", "'yes'", "'1'", "' True '"})
            QTest::addRow("%s", truth) << truth << "True";
        for (const char *falsity : {"0", "0.0", "'false'", "'F'", "'no'", "'0'"})
            QTest::addRow("%s", falsity) << falsity << "False";
        for (const char *none : {"NULL", "''", "'maybe'", "x'00'"})
            QTest::addRow("%s", none) << none << "";
    }
    void flagsReadLeniently() {
        QFETCH(QString, storedSql);
        QFETCH(QString, text);
        if (fixture::OnServer())
            QSKIP("a server's flag column holds only true, false or no value");
        TTable &t = Open("CREATE TABLE v (f BOOLEAN);",
                         QStringLiteral("INSERT INTO v VALUES (%1);").arg(storedSql));
        QCOMPARE(t.Fields(0).AsString(), text);
        QCOMPARE(t.DisplayText(0, 0), text);
    }

    // Text columns: numbers stored by hand read as their text; no value reads "".
    void textColumnsReadAnyStoredValueAsText() {
        if (fixture::OnServer())
            QSKIP("a server's text column holds text only");
        TTable &t = Open("CREATE TABLE v (s VARCHAR(10), n);",
                         "INSERT INTO v VALUES (12, 3.5), (NULL, NULL);");
        QCOMPARE(t.Fields(0).AsString(), QStringLiteral("12"));
        QCOMPARE(t.Fields(1).AsString(), QStringLiteral("3.5"));
        t.Next();
        QCOMPARE(t.Fields(0).AsString(), QString());
        QVERIFY(t.Fields(0).IsNull());
    }

    void locateMatches_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<int>("foundRow"); // -1: not found
        QTest::newRow("exact") << "AB01" << true << 1;
        QTest::newRow("other letter case") << "ab01" << true << 1;
        QTest::newRow("first of several matches") << "dup" << true << 3;
        QTest::newRow("letter case counts when asked") << "ab01" << false << -1;
        QTest::newRow("case-sensitive exact") << "Dup" << false << 4;
        QTest::newRow("prefix only") << "AB" << true << -1;
        QTest::newRow("longer text") << "AB011" << true << -1;
        QTest::newRow("trailing blank") << "AB01 " << true << -1;
        QTest::newRow("quote") << "O'Brien" << true << 5;
        QTest::newRow("double quote") << "say \"hi\"" << true << 6;
        QTest::newRow("percent is literal") << "%" << true << -1;
        QTest::newRow("percent row") << "50%" << true << 7;
        QTest::newRow("underscore is literal") << "a_c" << true << 8;
        QTest::newRow("underscore matches nothing else") << "a_b" << true << -1;
        QTest::newRow("SQL text") << "x' OR '1'='1" << true << -1;
        QTest::newRow("Chinese") << "张三" << true << 9;
        QTest::newRow("empty text finds an empty value") << "" << true << 2;
    }
    void locateMatches() {
        QFETCH(QString, value);
        QFETCH(bool, ignoreCase);
        QFETCH(int, foundRow);
        TTable &t = Open("CREATE TABLE v (k VARCHAR(20), n INTEGER);"
                         "CREATE INDEX v_k ON v (k COLLATE NOCASE);",
                         "INSERT INTO v VALUES ('first', 0), ('AB01', 1), (NULL, 2), ('dup', 3), "
                         "('Dup', 4), ('O''Brien', 5), ('say \"hi\"', 6), ('50%', 7), "
                         "('a_c', 8), ('张三', 9), ('axc', 10);");
        t.Last(); // a lookup that finds nothing leaves this row current
        const bool found =
            t.Locate("k", value, ignoreCase ? TLocateOptions(loCaseInsensitive) : TLocateOptions());
        QCOMPARE(found, foundRow >= 0);
        QCOMPARE(t.FieldByName("n").AsString(), QString::number(found ? foundRow : 10));
        QCOMPARE(t.RecordCount(), 11); // nothing in the text changed the table
    }

    void locateOnAFlagColumn() {
        TTable &t = Open("CREATE TABLE v (k VARCHAR(4), f BOOLEAN);",
                         "INSERT INTO v VALUES ('a', NULL), ('b', FALSE), ('c', TRUE);");
        QVERIFY(t.Locate("f", "TRUE", loCaseInsensitive));
        QCOMPARE(t.Fields(0).AsString(), QStringLiteral("c"));
        QVERIFY(t.Locate("F", "False", loCaseInsensitive)); // column name in any case
        QCOMPARE(t.Fields(0).AsString(), QStringLiteral("b"));
        QVERIFY(t.Locate("f", "", loCaseInsensitive));
        QCOMPARE(t.Fields(0).AsString(), QStringLiteral("a"));
        QVERIFY(!t.Locate("f", "maybe", loCaseInsensitive));
    }
};

QTEST_GUILESS_MAIN(TableValues)
#include "test_table_values.moc"
