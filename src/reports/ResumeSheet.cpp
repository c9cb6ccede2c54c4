#include "ResumeSheet.h"

#include "TextFit.h"

namespace reports {
namespace {

constexpr double Left = 50, Width = 495, Top = 40, Bottom = 800;
constexpr double PeriodWidth = 130, HeaderHeight = 26;

const TextStyle Title{Face::Sans, 20, true, Qt::AlignCenter};
const TextStyle Info{Face::Serif, 10.5, false, Qt::AlignLeft | Qt::AlignVCenter};
const TextStyle Heading{Face::Sans, 10.5, true, Qt::AlignCenter};
const TextStyle Period{Face::Serif, 10.5, false, Qt::AlignCenter};
const TextStyle Unit{Face::Serif, 10.5, false, Qt::AlignLeft | Qt::AlignVCenter};

} // namespace

bool DrawResumeSheet(Canvas &canvas, const PersonRecord &person, const CodeNames &names) {
    const double unitX = Left + PeriodWidth, unitWidth = Width - PeriodWidth;
    const auto &lines = person.resume;
    qsizetype next = 0;
    bool first = true;
    do {
        if (!canvas.newPage())
            return false;
        DrawFitted(canvas, QRectF(Left, Top, Width, 36),
                   first ? QStringLiteral("人员简历表") : QStringLiteral("人员简历表（续）"),
                   Title);
        const double infoY = Top + 44, third = Width / 3;
        DrawFitted(canvas, QRectF(Left, infoY, third, 22),
                   QStringLiteral("姓名：") + Shown(person, person::Name, names), Info);
        DrawFitted(canvas, QRectF(Left + third, infoY, third, 22),
                   QStringLiteral("部门：") + Shown(person, person::Department, names), Info);
        DrawFitted(canvas, QRectF(Left + 2 * third, infoY, third, 22),
                   QStringLiteral("现任职务：") + Shown(person, person::CurrentPost, names), Info);
        double y = infoY + 30;
        const double tableTop = y;
        DrawCell(canvas, QRectF(Left, y, PeriodWidth, HeaderHeight), QStringLiteral("起止年月"),
                 Heading);
        DrawCell(canvas, QRectF(unitX, y, unitWidth, HeaderHeight), QStringLiteral("单位及职务"),
                 Heading);
        y += HeaderHeight;
        const qsizetype start = next;
        for (; next < lines.size(); ++next) {
            const QString unit = lines[next].value(resume::UnitAndPost);
            double height = std::max(22.0, WrappedHeight(canvas, unit, Unit, unitWidth) + 4);
            if (y + height > Bottom) {
                if (next > start)
                    break;
                height = Bottom - y; // a line taller than a sheet shrinks into it
            }
            DrawCell(canvas, QRectF(Left, y, PeriodWidth, height),
                     MonthText(lines[next].value(resume::From)) + QStringLiteral("—") +
                         MonthText(lines[next].value(resume::To)),
                     Period);
            DrawCell(canvas, QRectF(unitX, y, unitWidth, height), unit, Unit);
            y += height;
        }
        canvas.frame(QRectF(Left, tableTop, Width, y - tableTop), 1.0);
        first = false;
    } while (next < lines.size());
    return true;
}

} // namespace reports
