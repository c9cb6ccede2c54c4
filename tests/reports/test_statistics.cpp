#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include "Paper.h"
#include "ReportFixtures.h"
#include "SavePdf.h"
#include "Statistics.h"
#include "StatisticsView.h"

using namespace reports;

namespace {

// Counts made here from people, as the store's query will count them.
CountTable BySex(const QVector<QPair<QString, QString>> &people) {
    CountTable table{QStringLiteral("人事信息统计"), QStringLiteral("部门"), {}, {}, {}};
    table.columns = {QStringLiteral("男"), QStringLiteral("女")};
    for (const auto &[department, sex] : people) {
        qsizetype row = table.rows.indexOf(department);
        if (row < 0) {
            table.rows.append(department);
            table.counts.append(QVector<qint64>(2, 0));
            row = table.rows.size() - 1;
        }
        ++table.counts[row][sex == QStringLiteral("女") ? 1 : 0];
    }
    return table;
}

const QVector<QPair<QString, QString>> Office = {
    {QStringLiteral("生产科"), QStringLiteral("男")},
    {QStringLiteral("生产科"), QStringLiteral("女")},
    {QStringLiteral("生产科"), QStringLiteral("男")},
    {QStringLiteral("财务科"), QStringLiteral("女")},
    {QStringLiteral("财务科"), QStringLiteral("女")},
    {QStringLiteral("工会"), QStringLiteral("男")},
};

} // namespace

class StatisticsTest : public QObject {
    Q_OBJECT
private slots:
    // The table's rows, totals and the chart's values read back from the PDF, for each
    // chart and for a row of no one.
    void pageReadsBack_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("chart");
        QTest::newRow("bar of totals")
            << -1 << int(ChartKind::Bar) << QStringLiteral("合计（共6人）3男3女");
        QTest::newRow("pie of a row") << 1 << int(ChartKind::Pie)
                                      << QStringLiteral("财务科（共2人）男0（0.0%）女2（100.0%）");
        QTest::newRow("pie of no one") << 3 << int(ChartKind::Pie) << QStringLiteral("无数据");
    }
    void pageReadsBack() {
        QFETCH(int, row);
        QFETCH(int, kind);
        QFETCH(QString, chart);
        CountTable table = BySex(Office);
        table.rows.append(QStringLiteral("办公室")); // no one: its counts are missing
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("counts.pdf"));
        QCOMPARE(SavePdf(file, Paper().points(),
                         [&](Canvas &canvas) {
                             return DrawStatisticsPage(canvas, table, row, ChartKind(kind));
                         }),
                 QString());
        const QString text = Squeezed(PdfText(file));
        QVERIFY2(
            text.contains(QStringLiteral("部门男女合计生产科213财务科022工会101办公室000合计336")),
            qPrintable(text));
        QVERIFY2(text.contains(chart), qPrintable(text));
    }

    // The window draws the same table: something dark where the table's lines are.
    void windowDraws() {
        StatisticsView view;
        view.resize(600, 500);
        view.setTable(BySex(Office));
        view.setChart(0, ChartKind::Pie);
        const QImage shot = view.grab().toImage();
        int dark = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                dark += qGray(shot.pixel(x, y)) < 128;
        QVERIFY(dark > 1000);
    }
};

QTEST_MAIN(StatisticsTest)
#include "test_statistics.moc"
