#include "RegistrationForm.h"

#include <QImage>
#include <algorithm>
#include <array>

#include "TextFit.h"

namespace reports {
namespace {

constexpr double Left = 42, Top = 40, Bottom = 800;
constexpr double Width = 511;
constexpr double RowHeight = 34;
constexpr double TableTop = 86;
// The first sheet's seven columns: label, value, label, value, label, value, photo.
constexpr std::array<double, 7> Columns = {60, 82, 60, 70, 74, 70, 95};

const TextStyle Label{Face::Serif, 10.5, false, Qt::AlignCenter};
const TextStyle Value{Face::Serif, 10.5, false, Qt::AlignCenter};
const TextStyle LongValue{Face::Serif, 10.5, false, Qt::AlignLeft | Qt::AlignVCenter};
const TextStyle Title{Face::Sans, 20, true, Qt::AlignCenter};

double ColumnX(int column) {
    double x = Left;
    for (int i = 0; i < column; ++i)
        x += Columns[i];
    return x;
}

// The box of columns [first, last] on rows [row, row + rows) of the first sheet.
QRectF Box(int first, int last, int row, int rows = 1) {
    const double x = ColumnX(first);
    return QRectF(x, TableTop + row * RowHeight, ColumnX(last + 1) - x, rows * RowHeight);
}

struct Sheet {
    Canvas &canvas;
    const PersonRecord &person;
    const FormContext &context;

    QString shown(person::Column column) const { return Shown(person, column, context.names); }
    void cell(const QRectF &box, const QString &text, const TextStyle &style = Value) {
        DrawCell(canvas, box, text, style);
    }
    void title(const QString &text) {
        DrawFitted(canvas, QRectF(Left, Top, Width, 36), text, Title);
    }
};

QString BirthAndAge(const Sheet &sheet) {
    const QString birth = sheet.person.value(person::BirthDate);
    if (birth.isEmpty())
        return {};
    const int age = AgeOn(birth, sheet.context.date);
    return age < 0 ? MonthText(birth)
                   : QStringLiteral("%1\n（%2岁）").arg(MonthText(birth)).arg(age);
}

// The last row of 学历学位 of `kind`; none of either kind: the record's highest for
// 全日制教育, so that a file without those rows still prints its 学历.
QStringList EducationOf(const PersonRecord &person, const QString &kind) {
    for (qsizetype i = person.education.size() - 1; i >= 0; --i)
        if (person.education[i].value(education::Kind) == kind)
            return person.education[i];
    const bool anyRows =
        std::any_of(person.education.begin(), person.education.end(), [](const QStringList &row) {
            const QString k = row.value(education::Kind);
            return k == personnel::FullTime || k == personnel::PartTime;
        });
    if (anyRows || kind != personnel::FullTime)
        return {};
    QStringList row(education::ColumnCount);
    row[education::Education] = person.value(person::Education);
    row[education::Degree] = person.value(person::Degree);
    row[education::SchoolAndMajor] = person.value(person::SchoolAndMajor);
    return row;
}

void DrawPhoto(Sheet &sheet, const QRectF &box) {
    sheet.canvas.frame(box, 0.6);
    if (sheet.person.photo.isEmpty())
        return;
    const QImage photo = QImage::fromData(sheet.person.photo);
    const QRectF inner = box.adjusted(3, 3, -3, -3);
    if (photo.isNull()) {
        DrawFitted(sheet.canvas, inner, UnreadablePhotoNote,
                   {Face::Serif, 9, false, Qt::AlignCenter});
        return;
    }
    QSizeF size = QSizeF(photo.size()).scaled(inner.size(), Qt::KeepAspectRatio);
    const QRectF placed(inner.center() - QPointF(size.width() / 2, size.height() / 2), size);
    sheet.canvas.image(placed, photo);
}

void DrawEducationRow(Sheet &sheet, int row, const QString &label, const QString &kind) {
    const QStringList education = EducationOf(sheet.person, kind);
    const auto &columns = EducationColumns();
    QStringList levels;
    for (const int column : {int(education::Education), int(education::Degree)})
        if (const QString text = ShownRowValue(education, column, columns, sheet.context.names);
            !text.isEmpty())
            levels.append(text);
    sheet.cell(Box(1, 1, row), label, Label);
    sheet.cell(Box(2, 3, row), levels.join(u'\n'));
    sheet.cell(Box(4, 4, row), QStringLiteral("毕业院校\n系及专业"), Label);
    sheet.cell(Box(5, 6, row), education.value(education::SchoolAndMajor), LongValue);
}

// 简历's rows from `first` on, in [top, bottom) below a header; returns the first row
// left over for a continuation sheet.
qsizetype DrawResume(Sheet &sheet, qsizetype first, double top, double bottom,
                     const QString &label) {
    const double x = ColumnX(1), periodWidth = Columns[1] + Columns[2];
    const double unitX = x + periodWidth, unitWidth = Left + Width - unitX;
    sheet.cell(QRectF(Left, top, Columns[0], bottom - top), label, Label);
    sheet.canvas.frame(QRectF(x, top, Left + Width - x, bottom - top), 0.6);
    sheet.cell(QRectF(x, top, periodWidth, 24), QStringLiteral("起止年月"), Label);
    sheet.cell(QRectF(unitX, top, unitWidth, 24), QStringLiteral("单位及职务"), Label);
    double y = top + 24;
    const auto &resume = sheet.person.resume;
    qsizetype i = first;
    for (; i < resume.size(); ++i) {
        const QStringList &row = resume[i];
        const QString unit = row.value(resume::UnitAndPost);
        const double height =
            std::max(22.0, WrappedHeight(sheet.canvas, unit, LongValue, unitWidth) + 4);
        // A row taller than a whole sheet is shrunk into the space there is.
        const double room = bottom - y;
        if (height > room && !(i == first && room > 22))
            break;
        const double used = std::min(height, room);
        const QString period = MonthText(row.value(resume::From)) + QStringLiteral("—") +
                               MonthText(row.value(resume::To));
        sheet.cell(QRectF(x, y, periodWidth, used), period);
        sheet.cell(QRectF(unitX, y, unitWidth, used), unit, LongValue);
        y += used;
    }
    return i;
}

} // namespace

bool DrawRegistrationForm(Canvas &canvas, const PersonRecord &person, const FormContext &context) {
    Sheet sheet{canvas, person, context};
    using namespace person;
    if (!canvas.newPage())
        return false;
    sheet.title(QStringLiteral("人员登记表"));

    const auto pair = [&](int row, int column, const QString &label, const QString &value) {
        sheet.cell(Box(column, column, row), label, Label);
        sheet.cell(Box(column + 1, column + 1, row), value);
    };
    pair(0, 0, QStringLiteral("姓  名"), sheet.shown(Name));
    pair(0, 2, QStringLiteral("性  别"), sheet.shown(Sex));
    pair(0, 4, QStringLiteral("出生年月\n（岁）"), BirthAndAge(sheet));
    pair(1, 0, QStringLiteral("民  族"), sheet.shown(Ethnicity));
    pair(1, 2, QStringLiteral("籍  贯"), sheet.shown(NativePlace));
    pair(1, 4, QStringLiteral("出 生 地"), sheet.shown(BirthPlace));
    pair(2, 0, QStringLiteral("入  党\n时  间"), sheet.shown(PartyDate));
    pair(2, 2, QStringLiteral("参加工\n作时间"), sheet.shown(WorkStartDate));
    pair(2, 4, QStringLiteral("健康状况"), sheet.shown(Health));
    sheet.cell(Box(0, 0, 3), QStringLiteral("专业技\n术职务"), Label);
    sheet.cell(Box(1, 2, 3), sheet.shown(TitleOfTechPost));
    sheet.cell(Box(3, 3, 3), QStringLiteral("熟悉专业\n有何专长"), Label);
    sheet.cell(Box(4, 5, 3), sheet.shown(Specialities), LongValue);
    DrawPhoto(sheet, Box(6, 6, 0, 4));

    sheet.cell(Box(0, 0, 4, 2), QStringLiteral("学  历\n学  位"), Label);
    DrawEducationRow(sheet, 4, QStringLiteral("全日制\n教  育"), personnel::FullTime);
    DrawEducationRow(sheet, 5, QStringLiteral("在  职\n教  育"), personnel::PartTime);
    sheet.cell(Box(0, 0, 6), QStringLiteral("现任职务"), Label);
    sheet.cell(Box(1, 6, 6), sheet.shown(CurrentPost), LongValue);

    const double resumeTop = TableTop + 7 * RowHeight;
    qsizetype next = DrawResume(sheet, 0, resumeTop, Bottom, QStringLiteral("简\n\n\n历"));
    canvas.frame(QRectF(Left, TableTop, Width, Bottom - TableTop), 1.2);
    while (next < person.resume.size()) {
        if (!canvas.newPage())
            return false;
        sheet.title(QStringLiteral("人员登记表（续）"));
        const double top = TableTop + 24;
        DrawFitted(canvas, QRectF(Left, TableTop - 4, Width, 24),
                   QStringLiteral("姓名：") + sheet.shown(Name), LongValue);
        next = DrawResume(sheet, next, top, Bottom, QStringLiteral("简\n历\n（续）"));
        canvas.frame(QRectF(Left, top, Width, Bottom - top), 1.2);
    }

    // The second sheet.
    if (!canvas.newPage())
        return false;
    const double labelWidth = Columns[0], valueX = Left + labelWidth;
    const double valueWidth = Width - labelWidth;
    double y = Top;
    const double rewardsHeight = 220, appraisalsHeight = 120;
    sheet.cell(QRectF(Left, y, labelWidth, rewardsHeight), QStringLiteral("奖\n惩\n情\n况"), Label);
    sheet.cell(QRectF(valueX, y, valueWidth, rewardsHeight), sheet.shown(RewardsAndPenalties),
               {Face::Serif, 10.5, false, Qt::AlignLeft | Qt::AlignTop});
    y += rewardsHeight;
    sheet.cell(QRectF(Left, y, labelWidth, appraisalsHeight), QStringLiteral("年度考\n核结果"),
               Label);
    sheet.cell(QRectF(valueX, y, valueWidth, appraisalsHeight), sheet.shown(Appraisals),
               {Face::Serif, 10.5, false, Qt::AlignLeft | Qt::AlignTop});
    y += appraisalsHeight;

    // 家庭主要成员及重要社会关系: at least eight lines, more rows share the space left.
    const double familyBottom = Bottom - 20;
    const std::array<double, 5> widths = {52, 72, 66, 76, valueWidth - 52 - 72 - 66 - 76};
    const std::array<QString, 5> headers = {QStringLiteral("称谓"), QStringLiteral("姓  名"),
                                            QStringLiteral("出生年月"), QStringLiteral("政治面貌"),
                                            QStringLiteral("工作单位及职务")};
    sheet.cell(QRectF(Left, y, labelWidth, familyBottom - y),
               QStringLiteral("家庭主要\n成员及重\n要社会关\n系"), Label);
    const double headerHeight = 28;
    double x = valueX;
    for (size_t c = 0; c < widths.size(); ++c) {
        sheet.cell(QRectF(x, y, widths[c], headerHeight), headers[c], Label);
        x += widths[c];
    }
    y += headerHeight;
    const auto &members = person.family;
    const qsizetype lines = std::max<qsizetype>(8, members.size());
    const double rowHeight = (familyBottom - y) / double(lines);
    const auto &columns = FamilyColumns();
    for (qsizetype r = 0; r < lines; ++r) {
        const QStringList member = r < members.size() ? members[r] : QStringList();
        const QStringList texts = {
            ShownRowValue(member, family::Relation, columns, context.names),
            ShownRowValue(member, family::Name, columns, context.names),
            ShownRowValue(member, family::BirthDate, columns, context.names),
            ShownRowValue(member, family::Political, columns, context.names),
            ShownRowValue(member, family::UnitAndPost, columns, context.names)};
        x = valueX;
        for (size_t c = 0; c < widths.size(); ++c) {
            sheet.cell(QRectF(x, y + r * rowHeight, widths[c], rowHeight), texts[int(c)],
                       c == 4 ? LongValue : Value);
            x += widths[c];
        }
    }
    canvas.frame(QRectF(Left, Top, Width, familyBottom - Top), 1.2);
    const double footer = familyBottom + 4;
    DrawFitted(canvas, QRectF(Left, footer, Width / 2, 20),
               QStringLiteral("填表人：") + context.filledBy, LongValue);
    const QString date = context.date.isValid() ? QStringLiteral("%1年%2月%3日")
                                                      .arg(context.date.year())
                                                      .arg(context.date.month())
                                                      .arg(context.date.day())
                                                : QString();
    DrawFitted(canvas, QRectF(Left + Width / 2, footer, Width / 2, 20),
               QStringLiteral("填表日期：") + date,
               {Face::Serif, 10.5, false, Qt::AlignRight | Qt::AlignVCenter});
    return true;
}

} // namespace reports
