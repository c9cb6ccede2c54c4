#include "NamePinyin.h"

#include <QTest>

class NamePinyinTest : public QObject {
    Q_OBJECT
private slots:
    void names_data();
    void names();
    void text();
    void matches_data();
    void matches();
};

void NamePinyinTest::names_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("syllables");
    QTest::addColumn<QString>("initials");
    // The surname rule: 曾 and 单 read as surnames only in front.
    QTest::newRow("surname 曾, 单 given") << "曾小单"
                                          << "zeng xiao dan"
                                          << "zxd";
    QTest::newRow("surname 单") << "单田芳"
                                << "shan tian fang"
                                << "stf";
    QTest::newRow("仇") << "仇英"
                        << "qiu ying"
                        << "qy";
    QTest::newRow("区") << "区志"
                        << "ou zhi"
                        << "oz";
    QTest::newRow("查") << "查良镛"
                        << "zha liang yong"
                        << "zly";
    QTest::newRow("解") << "解缙"
                        << "xie jin"
                        << "xj";
    // The ones ICU's readings get wrong.
    QTest::newRow("朴") << "朴树"
                        << "piao shu"
                        << "ps";
    QTest::newRow("覃") << "覃波"
                        << "qin bo"
                        << "qb";
    QTest::newRow("缪") << "缪斯"
                        << "miao si"
                        << "ms";
    QTest::newRow("尉 alone") << "尉缭"
                              << "wei liao"
                              << "wl";
    QTest::newRow("尉迟") << "尉迟恭"
                          << "yu chi gong"
                          << "ycg";
    QTest::newRow("万俟") << "万俟卨"
                          << "mo qi xie"
                          << "mqx";
    QTest::newRow("长孙") << "长孙无忌"
                          << "zhang sun wu ji"
                          << "zswj";
    QTest::newRow("单于") << "单于平"
                          << "chan yu ping"
                          << "cyp";
    QTest::newRow("欧阳 without help") << "欧阳修"
                                       << "ou yang xiu"
                                       << "oyx";
    QTest::newRow("a compound surname needs a given name") << "单于"
                                                           << "shan yu"
                                                           << "sy";
    QTest::newRow("ü") << "吕女"
                       << "lv nv"
                       << "ln";
    // Rare characters: outside GBK in the BMP and outside the BMP.
    QTest::newRow("extension A") << "刘䶮"
                                 << "liu yan"
                                 << "ly";
    QTest::newRow("extension B") << "王𠀀"
                                 << "wang he"
                                 << "wh";
    // Non-Han text is kept, never lost.
    QTest::newRow("Latin") << "李Anna"
                           << "li anna"
                           << "la";
    QTest::newRow("full-width Latin") << "张ＡＢ"
                                      << "zhang ab"
                                      << "za";
    QTest::newRow("middle dot") << "阿依·买买提"
                                << "a yi mai mai ti"
                                << "aymmt";
    QTest::newRow("Cyrillic") << "Иван"
                              << "иван"
                              << "и";
    QTest::newRow("blanks and marks") << "  王 , 五 "
                                      << "wang wu"
                                      << "ww";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("marks only") << "·—"
                                << ""
                                << "";
}

void NamePinyinTest::names() {
    QFETCH(QString, name);
    QFETCH(QString, syllables);
    QFETCH(QString, initials);
    const NamePinyin pinyin = PinyinOfName(name);
    QCOMPARE(pinyin.syllables, syllables);
    QCOMPARE(pinyin.initials, initials);
}

void NamePinyinTest::text() {
    // Without the surname rule 单 and 曾 take their common readings.
    QCOMPARE(PinyinOfText(QStringLiteral("单曾")).syllables, QStringLiteral("dan ceng"));
    QCOMPARE(PinyinOfText(QStringLiteral("汉族")).initials, QStringLiteral("hz"));
}

void NamePinyinTest::matches_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("found");
    QTest::newRow("initials") << "zxd" << true;
    QTest::newRow("initials' prefix") << "zx" << true;
    QTest::newRow("whole pinyin") << "zengxiaodan" << true;
    QTest::newRow("with blanks") << "zeng xiao" << true;
    QTest::newRow("prefix") << "zengx" << true;
    QTest::newRow("upper case") << "ZXD" << true;
    QTest::newRow("full-width") << QStringLiteral("ｚｘｄ") << true;
    QTest::newRow("the common reading") << "cengxiaodan" << false;
    QTest::newRow("inside, not a prefix") << "xiaodan" << false;
    QTest::newRow("initials mixed with syllables") << "zxdan" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank") << " " << false;
}

void NamePinyinTest::matches() {
    QFETCH(QString, typed);
    QFETCH(bool, found);
    const NamePinyin pinyin = PinyinOfName(QStringLiteral("曾小单"));
    QCOMPARE(PinyinMatches(typed, pinyin.syllables, pinyin.initials), found);
}

QTEST_GUILESS_MAIN(NamePinyinTest)
#include "test_name_pinyin.moc"
