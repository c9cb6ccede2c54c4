// 姓名拼音 and 拼音缩写 of 1,000,000 names, as an import or an upgrade makes them: the first
// pass meets every character for the first time (its reading made by ICU then), the later
// ones read the kept readings only. Prints "name value" lines for report.py.
#include "NamePinyin.h"

#include <QElapsedTimer>
#include <QStringList>
#include <algorithm>
#include <cstdio>

namespace {
// Names as an office has them: a common surname (now and then a compound one) and one or two
// characters from a few hundred, with a rare one outside the BMP among them.
QStringList Names(int count) {
    const QString surnames = QStringLiteral(
        "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜"
        "叶程苏魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎"
        "贺顾毛郝龚邵万钱严覃武戴莫孔向汤朴单仇区查解缪");
    const QStringList compound = {QStringLiteral("欧阳"), QStringLiteral("诸葛"),
                                  QStringLiteral("尉迟"), QStringLiteral("司马")};
    const QString given = QStringLiteral(
        "伟芳娜敏静丽强磊洋艳勇军杰娟涛明超秀霞平刚桂英华玉兰萍红建国志文辉宇鹏飞浩然子轩"
        "梓涵欣怡一诺思远晨曦雨泽俊杰婷婷佳琪嘉怡海燕丹阳雪梅春生秋菊冬梅金凤银花永福德胜"
        "立新卫东向阳红旗淑珍桂兰玉珍凤英秀英秀兰桂芳玉梅丽娟海涛小单䶮");
    QStringList names;
    names.reserve(count);
    quint32 seed = 20261218;
    const auto next = [&](qsizetype n) {
        seed = seed * 1664525u + 1013904223u;
        return qsizetype((seed >> 8) % quint32(n));
    };
    for (int i = 0; i < count; ++i) {
        QString name = i % 97 == 0 ? compound[next(compound.size())]
                                   : QString(surnames[next(surnames.size())]);
        name += given[next(given.size())];
        if (next(3) != 0)
            name += given[next(given.size())];
        if (i % 10007 == 0)
            name += QStringLiteral("𠀀");
        names << name;
    }
    return names;
}

double PassMs(const QStringList &names, qint64 &characters) {
    QElapsedTimer timer;
    timer.start();
    characters = 0;
    for (const QString &name : names) {
        const NamePinyin pinyin = PinyinOfName(name);
        characters += pinyin.syllables.size() + pinyin.initials.size();
    }
    return timer.nsecsElapsed() / 1e6;
}
} // namespace

int main() {
    const QStringList names = Names(1000000);
    qint64 characters = 0;
    const double first = PassMs(names, characters);
    double passes[3];
    for (double &pass : passes)
        pass = PassMs(names, characters);
    std::sort(std::begin(passes), std::end(passes));
    std::printf("pinyin_million_first_ms %.1f\n", first);
    std::printf("pinyin_million_ms %.1f\n", passes[1]);
    std::fprintf(stderr, "%lld characters of pinyin\n", static_cast<long long>(characters));
}
