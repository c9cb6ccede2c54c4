// A column's kind and width read from its declared type, as the regular expressions
// "^([A-Z_]+)" and "\(\s*(\d+)" read them: those stay here as the reference.
#include "ColumnTypes.h"

#include <QRegularExpression>
#include <QtTest>

namespace {
ColumnInfo ByExpressions(const QString &declaredType) {
    ColumnInfo column;
    const QString type = declaredType.trimmed().toUpper();
    const QString word = QRegularExpression(QStringLiteral("^([A-Z_]+)")).match(type).captured(1);
    if (word == QLatin1String("BOOLEAN") || word == QLatin1String("BOOL") ||
        word == QLatin1String("LOGICAL")) {
        column.type = TFieldType::ftBoolean;
        return column;
    }
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("\\(\\s*(\\d+)")).match(type);
    if (match.hasMatch()) {
        bool fits = false;
        const qlonglong declared = match.capturedView(1).toLongLong(&fits);
        column.size = fits ? static_cast<int>(std::min<qlonglong>(declared, kMaxColumnWidth))
                           : kMaxColumnWidth;
    }
    return column;
}
} // namespace

class ColumnTypesTest : public QObject {
    Q_OBJECT
private slots:
    void readAsTheExpressionsRead_data() {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<int>("size");
        QTest::newRow("plain width") << "VARCHAR(10)" << false << 10;
        QTest::newRow("lower case, spaces around") << "  varchar ( 10 ) " << false << 10;
        QTest::newRow("tab and newline before the digits") << "CHAR(\t\n4)" << false << 4;
        QTest::newRow("first parenthesis without digits") << "X(A)(7)" << false << 7;
        QTest::newRow("sign before the digits") << "CHAR(-5)" << false << 0;
        QTest::newRow("two widths, the first counts") << "DECIMAL(8, 2)" << false << 8;
        QTest::newRow("no width") << "TEXT" << false << 0;
        QTest::newRow("empty parentheses") << "CHAR()" << false << 0;
        QTest::newRow("parenthesis at the end") << "CHAR(" << false << 0;
        QTest::newRow("full-width digits are no width") << "CHAR(１２)" << false << 0;
        QTest::newRow("ideographic space is no space") << "CHAR(\u300012)" << false << 0;
        QTest::newRow("wider than the widest") << "CHAR(99999999999999999999)" << false << 8192;
        QTest::newRow("empty type") << "" << false << 0;
        QTest::newRow("flag") << "BOOLEAN" << true << 0;
        QTest::newRow("flag, lower case, with a width") << "bool(1)" << true << 0;
        QTest::newRow("flag as the first word only") << "LOGICAL_X" << false << 0;
        QTest::newRow("flag after a space is not the first word") << "_ BOOL" << false << 0;
        QTest::newRow("leading spaces before the flag") << "  logical" << true << 0;
    }
    void readAsTheExpressionsRead() {
        QFETCH(QString, declared);
        QFETCH(bool, flag);
        QFETCH(int, size);
        const ColumnInfo column = ColumnFromDeclaredType(QStringLiteral("c"), declared);
        const ColumnInfo reference = ByExpressions(declared);
        QCOMPARE(column.type == TFieldType::ftBoolean, reference.type == TFieldType::ftBoolean);
        QCOMPARE(column.size, reference.size);
        QCOMPARE(column.type == TFieldType::ftBoolean, flag);
        QCOMPARE(column.size, size);
        QCOMPARE(column.name, QStringLiteral("c"));
    }
};

QTEST_GUILESS_MAIN(ColumnTypesTest)
#include "test_column_types.moc"
