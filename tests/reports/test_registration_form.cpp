#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include "PainterCanvas.h"
#include "Paper.h"
#include "RegistrationForm.h"
#include "ReportFixtures.h"
#include "SavePdf.h"

using namespace reports;

namespace {

FormContext Context() {
    return {SampleNames(), QStringLiteral("张三"), QDate(2026, 12, 18)};
}

QString WriteForms(const QString &path, const QVector<PersonRecord> &people) {
    return SavePdf(path, Paper().points(), [&](Canvas &canvas) {
        for (const PersonRecord &person : people)
            if (!DrawRegistrationForm(canvas, person, Context()))
                return false;
        return true;
    });
}

// A text of `count` characters cycling through `alphabet`.
QString Long(const QString &alphabet, int count) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += alphabet.at(i % alphabet.size());
    return text;
}

// Every box at its longest: each one-line value as wide as its column allows, the free
// texts long, 简历 too long for one sheet, more family members than lines.
PersonRecord LongestPerson() {
    PersonRecord p = SamplePerson();
    const auto &columns = PersonColumns();
    const QString hanzi = QStringLiteral("生女工身大档案管理处长");
    for (int c = 0; c < person::ColumnCount; ++c) {
        const PersonColumn &column = columns[c];
        if (column.kind == PersonColumnKind::Text)
            p.set(person::Column(c), Long(hanzi, column.width / 2));
        else if (column.kind == PersonColumnKind::LongText)
            p.set(person::Column(c), Long(hanzi, 600));
    }
    p.education = {{personnel::FullTime,
                    QStringLiteral("21"),
                    QStringLiteral("4"),
                    Long(QStringLiteral("全日制大学"), 100),
                    {},
                    {}},
                   {personnel::PartTime,
                    QStringLiteral("21"),
                    QStringLiteral("4"),
                    Long(QStringLiteral("在职研究生"), 100),
                    {},
                    {}}};
    p.resume.clear();
    for (int i = 0; i < 45; ++i)
        p.resume.append({QStringLiteral("1990-01"), QStringLiteral("1991-12"),
                         QStringLiteral("第%1段").arg(i) + Long(hanzi, 96)});
    p.family.clear();
    for (int i = 0; i < 12; ++i)
        p.family.append({QStringLiteral("亲属%1").arg(i), Long(hanzi, 30),
                         QStringLiteral("1960-01"), QStringLiteral("01"), Long(hanzi, 100)});
    return p;
}

} // namespace

class RegistrationFormTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString path(const char *name) const { return m_dir.filePath(QString::fromUtf8(name)); }

private slots:
    // The texts as typed, the characters a CJK face's radicals would take among them, on
    // the sheet they belong to.
    void readsBackAsTyped_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("text");
        QTest::newRow("title") << 1 << QStringLiteral("人员登记表");
        QTest::newRow("rare name") << 1 << QStringLiteral("王𠀀大");
        QTest::newRow("code by name") << 1 << QStringLiteral("女");
        QTest::newRow("birth and age") << 1 << QStringLiteral("1985.03（41岁）");
        QTest::newRow("place") << 1 << QStringLiteral("北京市东城区");
        QTest::newRow("speciality") << 1 << QStringLiteral("身体好，熟悉工艺");
        QTest::newRow("full-time education") << 1 << QStringLiteral("大学本科学士");
        QTest::newRow("school") << 1 << QStringLiteral("北京工业大学机械系");
        QTest::newRow("post") << 1 << QStringLiteral("生产科副科长");
        QTest::newRow("resume") << 1 << QStringLiteral("2003.09—2007.07北京工业大学机械系学生");
        QTest::newRow("open period") << 1 << QStringLiteral("2007.07—生产科技术员、副科长");
        QTest::newRow("family") << 2
                                << QStringLiteral("母亲李女士1960.01中共党员北京市第一工厂退休");
        QTest::newRow("filled by") << 2 << QStringLiteral("填表人：张三");
        QTest::newRow("date") << 2 << QStringLiteral("填表日期：2026年12月18日");
    }
    void readsBackAsTyped() {
        QFETCH(int, page);
        QFETCH(QString, text);
        const QString file = path("one.pdf");
        if (!QFile::exists(file))
            QCOMPARE(WriteForms(file, {SamplePerson()}), QString());
        QCOMPARE(PdfPages(file), 2);
        const QString read = Squeezed(PdfText(file, page));
        QVERIFY2(read.contains(text), qPrintable(read));
    }

    // Nothing is cut or spills: each value reads back whole, 简历 goes on continuation
    // sheets, and the second sheet comes after them.
    void longestBoxesReadBackWhole() {
        const PersonRecord person = LongestPerson();
        const QString file = path("longest.pdf");
        QCOMPARE(WriteForms(file, {person}), QString());
        const int pages = PdfPages(file);
        QVERIFY2(pages >= 4, qPrintable(QString::number(pages)));
        const QString all = Squeezed(PdfText(file));
        for (int c = 0; c < person::ColumnCount; ++c) {
            const PersonColumn &column = PersonColumns()[c];
            if (c == person::NamePinyin || c == person::PinyinInitials || c == person::FileNo ||
                c == person::CitizenNumber || c == person::Phone || c == person::Remarks ||
                c == person::SchoolAndMajor || column.kind == PersonColumnKind::Code ||
                column.kind == PersonColumnKind::Date)
                continue; // not on the form (the school prints from 学历学位's rows)
            QVERIFY2(all.contains(person.value(person::Column(c))), qPrintable(column.name));
        }
        for (const QStringList &row : person.resume)
            QVERIFY2(all.contains(row[resume::UnitAndPost]), qPrintable(row[resume::UnitAndPost]));
        for (const QStringList &row : person.family)
            QVERIFY(all.contains(row[family::UnitAndPost]));
        for (const QStringList &row : person.education)
            QVERIFY(all.contains(row[education::SchoolAndMajor]));
        QVERIFY(Squeezed(PdfText(file, 2)).contains(QStringLiteral("人员登记表（续）")));
        QVERIFY(Squeezed(PdfText(file, pages)).contains(QStringLiteral("填表人：张三")));
    }

    // Several people into one file, each form whole; the preview paginates as the PDF.
    void everyPersonOneForm() {
        QVector<PersonRecord> people = {SamplePerson(), LongestPerson(), SamplePerson()};
        people[2].set(person::Name, QStringLiteral("赵工"));
        const QString file = path("three.pdf");
        QCOMPARE(WriteForms(file, people), QString());
        const QString all = Squeezed(PdfText(file));
        QCOMPARE(all.count(QStringLiteral("填表人：张三")), 3);
        QVERIFY(all.indexOf(QStringLiteral("王𠀀大")) < all.indexOf(QStringLiteral("赵工")));

        QImage page(595 * 4, 842 * 4, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        int pages = 1;
        PainterCanvas preview(painter, Paper().points(), 4.0, {}, [&] {
            ++pages;
            return true;
        });
        for (const PersonRecord &person : people)
            QVERIFY(DrawRegistrationForm(preview, person, Context()));
        QCOMPARE(pages, PdfPages(file));
    }

    // A photo that no longer decodes leaves an empty box and a note; a good one, no note.
    void photos_data() {
        QTest::addColumn<bool>("decodes");
        QTest::newRow("broken") << false;
        QTest::newRow("good") << true;
    }
    void photos() {
        QFETCH(bool, decodes);
        PersonRecord person = SamplePerson();
        if (decodes) {
            QImage photo(90, 120, QImage::Format_RGB32);
            photo.fill(Qt::darkBlue);
            QBuffer buffer(&person.photo);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(photo.save(&buffer, "JPG"));
        } else {
            person.photo = QByteArray("\xFF\xD8\xFF\xE0 truncated", 15);
        }
        const QString file = path(decodes ? "photo.pdf" : "broken.pdf");
        QCOMPARE(WriteForms(file, {person}), QString());
        QCOMPARE(Squeezed(PdfText(file, 1)).contains(UnreadablePhotoNote), !decodes);
    }

    // A file that cannot be written is said so, and what was there stays.
    void unwritablePath() {
        const QString missing = path("no such folder/form.pdf");
        const QString error = WriteForms(missing, {SamplePerson()});
        QVERIFY2(error.contains(QStringLiteral("no such folder")), qPrintable(error));
        QVERIFY(!QFile::exists(missing));

        // A drawing that fails half way (a printer's or a file's error) leaves the file as
        // it was.
        const QString kept = path("kept.pdf");
        QFile old(kept);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        const QString failed = SavePdf(kept, Paper().points(), [](Canvas &canvas) {
            DrawRegistrationForm(canvas, SamplePerson(), Context());
            return false;
        });
        QVERIFY(!failed.isEmpty());
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
    }
};

QTEST_MAIN(RegistrationFormTest)
#include "test_registration_form.moc"
