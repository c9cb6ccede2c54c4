// Damaged and hostile table files: each ends in a clear error that names the file (and
// the row and column where a value is at fault), never a crash, a hang or a wrong read.

#include "HandMade.h"
#include "LegacyError.h"
#include "LegacyTable.h"
#include "PxWriter.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
extern "C" {
#include <paradox.h>
}

using legacy::LegacyTable;
using Patch = std::function<void(QByteArray &)>;
Q_DECLARE_METATYPE(Patch)

namespace {

// Three records of (alpha 4 "A", logical "L"), one record per 1 KiB block: blocks 1-3.
HandTable Base() {
    HandTable table;
    table.blockKiB = 1;
    table.recordsPerBlock = 1;
    table.fields = {{0x01, 4, "A", 4}, {0x09, 1, "L", 1}};
    table.records = {QByteArray("ab\0\0\x81", 5), QByteArray("cd\0\0\x80", 5),
                     QByteArray("ef\0\0\x00", 5)};
    return table;
}

int BlockAt(int number) {
    return HandHeaderSize + (number - 1) * 1024;
}

// Reads every record; returns the error's message, or "" when the file read through.
QString ReadError(const QString &path) {
    try {
        LegacyTable table(path);
        QVector<QVariant> values;
        while (table.Next(values)) {
        }
    } catch (const LegacyError &e) {
        return e.Message();
    }
    return {};
}

void Write(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestDamaged : public QObject {
    Q_OBJECT

private slots:
    void damagedFiles_data();
    void damagedFiles();
    void notAFile();
    void memoFileMissingOrDamaged();

private:
    QTemporaryDir dir_;
};

void TestDamaged::damagedFiles_data() {
    QTest::addColumn<Patch>("patch");
    QTest::addColumn<QString>("message");

    QTest::newRow("intact") << Patch([](QByteArray &) {}) << QString();
    QTest::newRow("zero bytes") << Patch([](QByteArray &b) { b.clear(); }) << "太短";
    QTest::newRow("cut in the header")
        << Patch([](QByteArray &b) { b.truncate(300); }) << "文件头长度 2048 与文件长度 300 不符";
    QTest::newRow("cut in the second block")
        << Patch([](QByteArray &b) { b.truncate(BlockAt(2) + 100); }) << "文件外的第 2 块";
    QTest::newRow("garbage") << Patch([](QByteArray &b) { b.fill(char(0xAB)); })
                             << "不是可以读取的旧系统表文件";
    QTest::newRow("index file") << Patch([](QByteArray &b) { b[0x04] = 1; }) << "索引文件";
    QTest::newRow("block size not a size")
        << Patch([](QByteArray &b) { b[0x05] = 5; }) << "块长度 5 KB";
    QTest::newRow("record size lies")
        << Patch([](QByteArray &b) { PutU16(b, 0x00, 6); }) << "记录长度 6 与各字段长度之和 5 不符";
    QTest::newRow("record size beyond the block") << Patch([](QByteArray &b) {
        b[0x78] = 0x01;
        b[0x79] = char(0xFF); // alpha(255) + logical
        PutU16(b, 0x00, 256);
        b[0x05] = 0; // and a block of 0 KiB
    }) << "块长度 0 KB";
    QTest::newRow("field count beyond the header")
        << Patch([](QByteArray &b) { PutU16(b, 0x21, 400); }) << "字段个数 400";
    QTest::newRow("no field") << Patch([](QByteArray &b) { PutU16(b, 0x21, 0); }) << "字段个数 0";
    QTest::newRow("unknown field type")
        << Patch([](QByteArray &b) { b[0x7A] = 0x07; }) << "第 2 个字段是无法识别的类型 0x07";
    QTest::newRow("field size wrong for its type") << Patch([](QByteArray &b) {
        b[0x7B] = 2;
        PutU16(b, 0x00, 6);
    }) << "第 2 个字段（逻辑型 (L)）的长度 2";
    QTest::newRow("names without a terminator") << Patch([](QByteArray &b) {
        const int at = HandFieldNamesAt(Base());
        b.replace(at, HandHeaderSize - at, QByteArray(HandHeaderSize - at, 'x'));
    }) << "字段名区没有结束符";
    QTest::newRow("encrypted 7.x")
        << Patch([](QByteArray &b) { PutU32(b, 0x5C, 0x12345678); }) << "设有密码";
    QTest::newRow("encrypted 3.0") << Patch([](QByteArray &b) {
        b[0x39] = 3; // the 3.0 header has no extension: the key is at 0x25
        PutU32(b, 0x25, 0x1234);
    }) << "设有密码";
    QTest::newRow("more records claimed than held")
        << Patch([](QByteArray &b) { PutU32(b, 0x06, 5); })
        << "文件头声明 5 条记录，数据块里有 3 条";
    QTest::newRow("fewer records claimed than held")
        << Patch([](QByteArray &b) { PutU32(b, 0x06, 2); }) << "比文件头声明的 2 条多";
    QTest::newRow("huge record count, no block") << Patch([](QByteArray &b) {
        PutU32(b, 0x06, 0xFFFFFFFF);
        PutU16(b, 0x0E, 0);
    }) << "没有数据块";
    QTest::newRow("chain loops back")
        << Patch([](QByteArray &b) { PutU16(b, BlockAt(3), 1); }) << "在第 1 块处循环";
    QTest::newRow("chain loops on itself")
        << Patch([](QByteArray &b) { PutU16(b, BlockAt(2), 2); }) << "在第 2 块处循环";
    QTest::newRow("chain points past the file")
        << Patch([](QByteArray &b) { PutU16(b, BlockAt(1), 999); }) << "文件外的第 999 块";
    QTest::newRow("first block past the file")
        << Patch([](QByteArray &b) { PutU16(b, 0x0E, 0xFFFF); }) << "文件外的第 65535 块";
    QTest::newRow("block claims more records than fit")
        << Patch([](QByteArray &b) { PutU16(b, BlockAt(1) + 4, 5 * 300); })
        << "第 1 块的记录数不是有效值";
    QTest::newRow("block's last record off the grid")
        << Patch([](QByteArray &b) { PutU16(b, BlockAt(1) + 4, 3); }) << "第 1 块的记录数";
    QTest::newRow("logical byte not a logical")
        << Patch([](QByteArray &b) { b[BlockAt(2) + 6 + 4] = 0x55; })
        << "第 2 行的 'L' 列：逻辑值 0x55";
    QTest::newRow("text not GBK") << Patch([](QByteArray &b) { b[BlockAt(3) + 6] = char(0xFF); })
                                  << "第 3 行的 'A' 列：不是有效的 GBK 文字";
}

void TestDamaged::damagedFiles() {
    QFETCH(Patch, patch);
    QFETCH(QString, message);
    QByteArray bytes = MakeHandTable(Base());
    patch(bytes);
    const QString path = dir_.filePath(QStringLiteral("人员.db"));
    Write(path, bytes);
    const QString error = ReadError(path);
    if (message.isEmpty()) {
        QCOMPARE(error, QString());
        return;
    }
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
}

void TestDamaged::notAFile() {
    QCOMPARE(ReadError(dir_.filePath(QStringLiteral("无此表.db"))),
             QStringLiteral("表文件 '%1' 不存在")
                 .arg(QDir::toNativeSeparators(dir_.filePath(QStringLiteral("无此表.db")))));
    const QString folder = dir_.filePath(QStringLiteral("目录.db"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(ReadError(folder).startsWith(QStringLiteral("无法打开旧系统的表文件")));
}

// pxlib writes the table and its memo file; then the memo file goes missing, is cut
// short, or has the value's block turned into another kind.
void TestDamaged::memoFileMissingOrDamaged() {
    const QString path = dir_.filePath(QStringLiteral("备注.db"));
    const QString memo = dir_.filePath(QStringLiteral("备注.MB"));
    PxTableContent content;
    content.columns = {{"M", pxfMemoBLOb, 11}};
    content.rows = {{PxBlob{QByteArray(300, 'm')}}, {PxBlob{QByteArray(5000, 'n')}}};
    content.memoPath = memo;
    QVERIFY(WritePxTable(path, content));
    QCOMPARE(ReadError(path), QString());
    QFile file(memo);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray intact = file.readAll();
    file.close();

    QVERIFY(QFile::remove(memo));
    QString error = ReadError(path);
    QVERIFY2(error.contains(QStringLiteral("备注文件 '%1' 不存在").arg(memo)), qPrintable(error));

    Write(memo, intact.left(5000));
    error = ReadError(path);
    QVERIFY2(error.contains(QStringLiteral("备注文件 '%1' 已损坏").arg(memo)), qPrintable(error));

    QByteArray retyped = intact;
    retyped[0x1000] = 4; // the shared block now says "free"
    Write(memo, retyped);
    error = ReadError(path);
    QVERIFY2(error.contains(QStringLiteral("不是共享块")), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestDamaged)
#include "test_damaged.moc"
