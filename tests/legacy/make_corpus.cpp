// Writes the fuzz run's seed corpus (tests/legacy/corpus): small tables from pxlib and
// from hand-made bytes that between them use every field type, a memo file, several
// blocks and an older version. Run by hand when the corpus should change:
//   build/legacy_make_corpus tests/legacy/corpus

#include "HandMade.h"
#include "PxWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
extern "C" {
#include <paradox.h>
}

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(dir.path());

    PxTableContent all;
    all.columns = {{"A", pxfAlpha, 6},     {"S", pxfShort, 2},    {"I", pxfLong, 4},
                   {"N", pxfNumber, 8},    {"C", pxfCurrency, 8}, {"L", pxfLogical, 1},
                   {"D", pxfDate, 4},      {"T", pxfTime, 4},     {"TS", pxfTimestamp, 8},
                   {"P", pxfAutoInc, 4},   {"B", pxfBCD, 2},      {"Y", pxfBytes, 3},
                   {"M", pxfMemoBLOb, 12}, {"O", pxfBLOb, 10}};
    all.rows = {{PxRaw{Gbk(QStringLiteral("张三"))}, PxInt{-3}, PxInt{70000}, PxReal{-1.5},
                 PxReal{9.75}, PxLogical{true}, PxDate{1999, 12, 31}, PxTime{8, 30, 0},
                 PxStamp{2001, 2, 3, 4, 5, 6}, PxInt{1}, PxBcd{"-7.25"}, PxRaw{"xyz"},
                 PxBlob{QByteArray(100, 'm')}, PxBlob{QByteArray(5000, 'o')}},
                {PxNull{}, PxInt{0}, PxNull{}, PxReal{0}, PxNull{}, PxLogical{false}},
                {PxRaw{"ab"}, PxNull{}, PxInt{-1}, PxNull{}, PxReal{1}, PxNull{}, PxNull{},
                 PxNull{}, PxNull{}, PxInt{3}, PxBcd{"0"}, PxNull{}, PxBlob{"in"}}};
    all.memoPath = dir.filePath(QStringLiteral("all-types.MB"));
    if (!WritePxTable(dir.filePath(QStringLiteral("all-types.db")), all))
        return 1;

    PxTableContent personnel;
    personnel.columns = {{Gbk(QStringLiteral("编号")), pxfAlpha, 10},
                         {Gbk(QStringLiteral("口令")), pxfAlpha, 20},
                         {Gbk(QStringLiteral("姓名")), pxfAlpha, 20}};
    for (int i = 0; i < 60; ++i)
        personnel.rows.append(
            {PxRaw{"A" + QByteArray::number(i)}, PxRaw{"pw"}, PxRaw{Gbk(QStringLiteral("李四"))}});
    if (!WritePxTable(dir.filePath(QStringLiteral("personnel.db")), personnel))
        return 1;

    HandTable old;
    old.versionId = 3;
    old.blockKiB = 1;
    old.recordsPerBlock = 2;
    old.fields = {{0x01, 4, "A", 4}, {0x09, 1, "L", 1}, {0x03, 2, "S", 2}};
    old.records = {QByteArray("ab\0\0\x81\x80\x01", 7), QByteArray("\xD5\xC5\0\0\0\0\0", 7),
                   QByteArray("cd\0\0\x80\x7F\xFF", 7)};
    QFile file(dir.filePath(QStringLiteral("hand-3.0.db")));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(MakeHandTable(old));
    return 0;
}
