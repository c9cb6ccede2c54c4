// A coded field's box: the entry a typed name, code or initials stands for, and a held
// code the dictionary no longer offers kept as it is.
#include "CodeComboBox.h"

#include <QLineEdit>
#include <QtTest>

namespace {
DictionaryEntry Entry(const char *code, const char *name, const char *initials,
                      bool retired = false) {
    DictionaryEntry entry;
    entry.dictionary = QStringLiteral("政治面貌");
    entry.code = QString::fromUtf8(code);
    entry.name = QString::fromUtf8(name);
    entry.initials = QString::fromUtf8(initials);
    entry.retired = retired;
    return entry;
}

const QVector<DictionaryEntry> &Political() {
    static const QVector<DictionaryEntry> entries = {
        Entry("01", "中国共产党党员", "zggcddy"),
        Entry("03", "中国共产主义青年团团员", "zggczyqntty"), Entry("13", "群众", "qz"),
        Entry("12", "无党派人士", "wdprs"),
        // Two entries sharing initials: typing them chooses neither.
        Entry("A1", "甲组", "jz"), Entry("A2", "进修", "jz"), Entry("B9", "已停用", "yty", true)};
    return entries;
}
} // namespace

class CodeComboBoxTest : public QObject {
    Q_OBJECT
private slots:
    void typedTextStandsForAnEntry_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code"); // what the box holds after leaving it
        QTest::newRow("the name") << "群众"
                                  << "13";
        QTest::newRow("the code") << "13"
                                  << "13";
        QTest::newRow("a code's letter case") << "a1"
                                              << "A1";
        QTest::newRow("the initials") << "wdprs"
                                      << "12";
        QTest::newRow("initials in capitals") << "QZ"
                                              << "13";
        QTest::newRow("blanks around") << "  qz "
                                       << "13";
        QTest::newRow("initials two share: kept as typed") << "jz"
                                                           << "jz";
        QTest::newRow("nothing known: kept as typed") << "党员"
                                                      << "党员";
        QTest::newRow("a retired entry's code is not offered") << "yty"
                                                               << "yty";
        QTest::newRow("empty") << ""
                               << "";
    }
    void typedTextStandsForAnEntry() {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        TCodeComboBox box;
        box.SetEntries(Political());
        box.setEditText(typed);
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(box.Code(), code);
        // Without Enter too: what the text stands for when the record is read.
        TCodeComboBox other;
        other.SetEntries(Political());
        other.setEditText(typed);
        QCOMPARE(other.Code(), code);
    }

    // Chosen from the list, the entry's name shows and its code is held.
    void chosenFromTheList() {
        TCodeComboBox box;
        box.SetEntries(Political());
        QCOMPARE(box.count(), 1 + 6); // no value, and the entries not retired
        box.setCurrentIndex(box.findText(QStringLiteral("群众")));
        QCOMPARE(box.Code(), "13");
        box.SetCode("01");
        QCOMPARE(box.currentText(), "中国共产党党员");
        QCOMPARE(box.Code(), "01");
        box.SetCode(QString());
        QCOMPARE(box.currentText(), "");
        QCOMPARE(box.Code(), "");
    }

    // A record holding a retired code shows its name, one the dictionary no longer has
    // shows the code; saving gives either back unchanged, also after the entries are read
    // again.
    void aHeldCodeIsNeverLost_data() {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("shown");
        QTest::newRow("retired") << "B9"
                                 << "已停用";
        QTest::newRow("gone from the dictionary") << "99"
                                                  << "99";
    }
    void aHeldCodeIsNeverLost() {
        QFETCH(QString, held);
        QFETCH(QString, shown);
        TCodeComboBox box;
        box.SetEntries(Political());
        box.SetCode(held);
        QCOMPARE(box.currentText(), shown);
        QCOMPARE(box.Code(), held);
        box.SetEntries(Political());
        QCOMPARE(box.currentText(), shown);
        QCOMPARE(box.Code(), held);
    }
};

QTEST_MAIN(CodeComboBoxTest)
#include "test_code_combobox.moc"
