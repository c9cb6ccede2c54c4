#include "ShippedDictionaries.h"

#include "NamePinyin.h"

#include <QFile>
#include <QHash>
#include <QTextStream>

namespace {
const QString Folder = QStringLiteral(":/personnel/");

// Non-comment lines of a data file, split at tabs. The files are the program's own
// resources: one that cannot be read is a broken build, not bad input.
QVector<QStringList> Lines(const QString &file) {
    QFile in(Folder + file);
    if (!in.open(QIODevice::ReadOnly))
        qFatal("missing resource %s", qPrintable(in.fileName()));
    QVector<QStringList> lines;
    QTextStream text(&in);
    text.setEncoding(QStringConverter::Utf8);
    QString line;
    while (text.readLineInto(&line)) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        lines << line.split(QLatin1Char('\t'));
    }
    return lines;
}

struct Loaded {
    QVector<ShippedDictionary> dictionaries;
    QHash<QString, QString> ethnicLetters; // 民族's code → two letters
};

const Loaded &Data() {
    static const Loaded loaded = [] {
        Loaded data;
        for (const QStringList &fields : Lines(QStringLiteral("dictionaries.tsv"))) {
            ShippedDictionary d;
            d.name = fields.value(0);
            d.shape = fields.value(1) == QLatin1String("tree") ? DictionaryShape::Tree
                                                               : DictionaryShape::Flat;
            d.own = fields.value(2) == QLatin1String("own");
            const QString source = d.own ? dictionary::OwnSource : fields.value(3);
            for (const QStringList &entry : Lines(fields.value(4))) {
                DictionaryEntry e;
                e.dictionary = d.name;
                e.code = entry.value(0);
                e.name = entry.value(1);
                e.parentCode = entry.value(2);
                e.grade = entry.value(3);
                e.initials = PinyinOfText(e.name).initials;
                e.source = source;
                if (!entry.value(4).isEmpty())
                    data.ethnicLetters.insert(e.code, entry.value(4));
                d.entries << e;
            }
            data.dictionaries << d;
        }
        return data;
    }();
    return loaded;
}
} // namespace

const QVector<ShippedDictionary> &ShippedDictionaries() {
    return Data().dictionaries;
}

const ShippedDictionary *ShippedDictionaryNamed(const QString &name) {
    for (const ShippedDictionary &d : ShippedDictionaries())
        if (d.name == name)
            return &d;
    return nullptr;
}

QString TechPostGrade(const QString &code) {
    if (const ShippedDictionary *posts = ShippedDictionaryNamed(dictionary::TechPost))
        for (const DictionaryEntry &entry : posts->entries)
            if (entry.code == code)
                return entry.grade;
    return {};
}

QString EthnicLetterCode(const QString &code) {
    return Data().ethnicLetters.value(code);
}
