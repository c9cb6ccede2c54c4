#include <QTemporaryDir>
#include <QtTest>

#include "ReportFixtures.h"
#include "Roster.h"
#include "SavePdf.h"

using namespace reports;

namespace {

// `count` people of 生产科 (01) and 财务科 (02) in turn, named 甲0, 甲1, …
QVector<PersonRecord> People(int count) {
    QVector<PersonRecord> people;
    for (int i = 0; i < count; ++i) {
        PersonRecord p = SamplePerson();
        p.set(person::Name, QStringLiteral("甲%1").arg(i));
        p.set(person::FileNo, QStringLiteral("F%1").arg(i, 4, 10, QChar(u'0')));
        p.set(person::Department, i % 2 ? QStringLiteral("02") : QStringLiteral("01"));
        people.append(p);
    }
    return people;
}

RosterOptions Options() {
    RosterOptions options;
    options.unit = QStringLiteral("某市工业局");
    options.date = QDate(2026, 12, 18);
    options.names = SampleNames();
    options.columns = {person::FileNo,    person::Name,          person::Sex,
                       person::BirthDate, person::CitizenNumber, person::CurrentPost};
    return options;
}

} // namespace

class RosterTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QString write(const char *name, const QVector<PersonRecord> &people,
                  const RosterOptions &options) {
        const QString file = m_dir.filePath(QString::fromUtf8(name));
        const QString error = SavePdf(file, options.paper.points(), [&](Canvas &canvas) {
            return DrawRoster(canvas, people, options);
        });
        return error.isEmpty() ? file : QString();
    }

private slots:
    // Over several pages: each page has the title, the unit, the column headers and its
    // number of the whole; a group cut by a page says so where it goes on; the groups'
    // subtotals and the total add up.
    void pagesRepeatHeaders() {
        const QString file = write("roster.pdf", People(90), Options());
        QVERIFY(!file.isEmpty());
        QCOMPARE(PdfPages(file), 3);
        for (int page = 1; page <= 3; ++page) {
            const QString text = Squeezed(PdfText(file, page));
            QVERIFY2(text.contains(QStringLiteral("人事花名册")), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("单位：某市工业局")));
            QVERIFY(
                text.contains(QStringLiteral("序号档案号姓名性别出生日期公民身份号码现任职务")));
            QVERIFY(text.contains(QStringLiteral("第%1页共3页").arg(page)));
        }
        const QString all = Squeezed(PdfText(file));
        QCOMPARE(all.count(QStringLiteral("小计：45人")), 2);
        QVERIFY(all.contains(QStringLiteral("合计：90人")));
        QVERIFY(all.indexOf(QStringLiteral("部门：生产科")) <
                all.indexOf(QStringLiteral("部门：财务科")));
        QVERIFY(Squeezed(PdfText(file, 2)).contains(QStringLiteral("（续）")));
        // Within a group the caller's order holds: 甲0, 甲2, … before 财务科's 甲1.
        QVERIFY(all.indexOf(QStringLiteral("F0000甲0")) < all.indexOf(QStringLiteral("F0088甲88")));
        QVERIFY(all.indexOf(QStringLiteral("F0088甲88")) < all.indexOf(QStringLiteral("F0001甲1")));
    }

    // Citizen numbers are masked unless asked for in full.
    void citizenNumbers_data() {
        QTest::addColumn<bool>("full");
        QTest::addColumn<QString>("shown");
        QTest::newRow("masked") << false << QStringLiteral("110101********0027");
        QTest::newRow("in full") << true << QStringLiteral("110101198503120027");
    }
    void citizenNumbers() {
        QFETCH(bool, full);
        QFETCH(QString, shown);
        RosterOptions options = Options();
        options.fullCitizenNumbers = full;
        const QString file = write(full ? "full.pdf" : "masked.pdf", People(3), options);
        const QString text = Squeezed(PdfText(file));
        QVERIFY2(text.contains(shown), qPrintable(text));
        QCOMPARE(text.contains(QStringLiteral("198503120027")), full);
    }

    // Every column on A4 portrait, on A3 landscape: no value is cut, however narrow its
    // column gets.
    void everyColumnFits_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("orientation");
        QTest::newRow("A4 portrait") << int(PaperSize::A4) << int(Orientation::Portrait);
        QTest::newRow("A3 landscape") << int(PaperSize::A3) << int(Orientation::Landscape);
    }
    void everyColumnFits() {
        QFETCH(int, size);
        QFETCH(int, orientation);
        RosterOptions options = Options();
        options.paper = {PaperSize(size), Orientation(orientation)};
        options.columns.clear();
        for (int c = 0; c < person::ColumnCount; ++c)
            if (c != person::Remarks)
                options.columns.append(person::Column(c));
        QVector<PersonRecord> people = People(4);
        people[0].set(person::CurrentPost,
                      QStringLiteral("生产科科长兼工会主席、身体健康工作委员会委员"));
        // One long word: broken anywhere rather than cut.
        people[1].set(person::Phone, QStringLiteral("010-88886666-12345678901234567890"));
        const QString file = write("wide.pdf", people, options);
        QCOMPARE(PdfPages(file), 1);
        const QString text = Squeezed(PdfText(file));
        QVERIFY2(text.contains(Squeezed(people[0].value(person::CurrentPost))), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("身体好，熟悉工艺")));
        QVERIFY(text.contains(QStringLiteral("010-88886666-12345678901234567890")));
        QVERIFY(text.contains(QStringLiteral("熟悉专业有何专长")));
    }

    // No one to list: one page with the headers and a total of none.
    void nobody() {
        const QString file = write("empty.pdf", {}, Options());
        QCOMPARE(PdfPages(file), 1);
        QVERIFY(Squeezed(PdfText(file)).contains(QStringLiteral("合计：0人")));
    }
};

QTEST_MAIN(RosterTest)
#include "test_roster.moc"
