#include "NamePinyin.h"

#include "HalfWidth.h"
#include "HanReadings.h"

#include <QHash>

namespace {
// Surnames whose reading ICU's name transform gets wrong (checked against ICU 72).
const QHash<char32_t, QString> &SurnameOverrides() {
    static const QHash<char32_t, QString> table = {
        {U'朴', QStringLiteral("piao")}, {U'覃', QStringLiteral("qin")},
        {U'缪', QStringLiteral("miao")}, {U'尉', QStringLiteral("wei")}, // 尉迟: yu chi, below
        {U'祭', QStringLiteral("zhai")}, {U'蕃', QStringLiteral("pi")},
        {U'乜', QStringLiteral("nie")},  {U'莘', QStringLiteral("shen")},
        {U'洗', QStringLiteral("xian")}, {U'牟', QStringLiteral("mou")},
        {U'佴', QStringLiteral("nai")},  {U'阚', QStringLiteral("kan")},
        {U'句', QStringLiteral("gou")},  {U'黑', QStringLiteral("he")},
        {U'薄', QStringLiteral("bo")},   {U'能', QStringLiteral("nai")},
        {U'适', QStringLiteral("kuo")},
    };
    return table;
}

// Compound surnames that the characters' readings one by one get wrong; the others
// (欧阳, 诸葛, 司马, …) read right without help.
const QHash<QString, QStringList> &CompoundSurnames() {
    static const QHash<QString, QStringList> table = {
        {QStringLiteral("长孙"), {QStringLiteral("zhang"), QStringLiteral("sun")}},
        {QStringLiteral("单于"), {QStringLiteral("chan"), QStringLiteral("yu")}},
        {QStringLiteral("澹台"), {QStringLiteral("tan"), QStringLiteral("tai")}},
        {QStringLiteral("万俟"), {QStringLiteral("mo"), QStringLiteral("qi")}},
        {QStringLiteral("尉迟"), {QStringLiteral("yu"), QStringLiteral("chi")}},
        {QStringLiteral("子车"), {QStringLiteral("zi"), QStringLiteral("ju")}},
        {QStringLiteral("拓跋"), {QStringLiteral("tuo"), QStringLiteral("ba")}},
    };
    return table;
}

bool IsHan(char32_t c) {
    return QChar::script(c) == QChar::Script_Han && QChar::isLetter(c);
}

class WordList {
public:
    void flush() {
        if (!run_.isEmpty())
            words_ << run_.toLower();
        run_.clear();
    }
    void add(const QString &word) {
        flush();
        words_ << word;
    }
    void extend(char32_t c) { run_ += QString::fromUcs4(&c, 1); }
    bool inRun() const { return !run_.isEmpty(); }
    bool empty() const { return words_.isEmpty() && run_.isEmpty(); }

    NamePinyin result() {
        flush();
        NamePinyin pinyin;
        pinyin.syllables = words_.join(QLatin1Char(' '));
        for (const QString &word : std::as_const(words_)) {
            const char32_t first = word.at(0).isHighSurrogate() && word.size() > 1
                                       ? QChar::surrogateToUcs4(word.at(0), word.at(1))
                                       : word.at(0).unicode();
            pinyin.initials += QString::fromUcs4(&first, 1);
        }
        return pinyin;
    }

private:
    QStringList words_;
    QString run_;
};

NamePinyin Readings(const QString &text, bool surnameFirst) {
    const QList<uint> points = HalfWidth(text).normalized(QString::NormalizationForm_C).toUcs4();
    WordList words;
    qsizetype i = 0;
    if (surnameFirst && points.size() >= 1 && IsHan(points[0])) {
        if (points.size() >= 3) { // a compound surname needs a given name after it
            const QString two =
                QString::fromUcs4(reinterpret_cast<const char32_t *>(points.data()), 2);
            const auto compound = CompoundSurnames().constFind(two);
            if (compound != CompoundSurnames().constEnd()) {
                for (const QString &syllable : *compound)
                    words.add(syllable);
                i = 2;
            }
        }
        if (i == 0) {
            const auto fixed = SurnameOverrides().constFind(points[0]);
            QString reading =
                fixed != SurnameOverrides().constEnd() ? *fixed : SurnameReading(points[0]);
            words.add(reading.isEmpty()
                          ? QString::fromUcs4(reinterpret_cast<const char32_t *>(points.data()), 1)
                          : reading);
            i = 1;
        }
    }
    for (; i < points.size(); ++i) {
        const char32_t c = points[i];
        if (IsHan(c)) {
            const QString reading = GivenNameReading(c);
            words.add(reading.isEmpty() ? QString::fromUcs4(&c, 1) : reading);
        } else if (QChar::isLetterOrNumber(c) || (words.inRun() && QChar::isMark(c))) {
            words.extend(c);
        } else {
            words.flush();
        }
    }
    return words.result();
}

QString Squeezed(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!c.isSpace() && c != QLatin1Char('\''))
            out += c.toLower();
    return out;
}
} // namespace

NamePinyin PinyinOfName(const QString &name) {
    return Readings(name, true);
}

NamePinyin PinyinOfText(const QString &text) {
    return Readings(text, false);
}

QString PinyinSearchKey(const QString &typed) {
    return Squeezed(HalfWidth(typed));
}

bool PinyinMatches(const QString &typed, const QString &syllables, const QString &initials) {
    const QString key = PinyinSearchKey(typed);
    if (key.isEmpty())
        return false;
    return initials.toLower().startsWith(key) || Squeezed(syllables).startsWith(key);
}
