#include "Roster.h"

#include "PersonnelStore.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <numeric>

#include "TextFit.h"

namespace reports {
namespace {

constexpr double Margin = 36;
constexpr double RowHeight = 18, HeaderHeight = 24;
constexpr double CellPadding = 7;

const TextStyle Body{Face::Serif, 9.5, false, Qt::AlignCenter};
const TextStyle BodyLeft{Face::Serif, 9.5, false, Qt::AlignLeft | Qt::AlignVCenter};
const TextStyle Heading{Face::Sans, 9.5, true, Qt::AlignCenter};
const TextStyle Title{Face::Sans, 18, true, Qt::AlignCenter};
const TextStyle Info{Face::Serif, 10.5, false, Qt::AlignLeft | Qt::AlignVCenter};

// One line of the table below its header.
struct Line {
    enum Kind { Group, Continued, Person, Subtotal, Total } kind;
    int index = 0; // Person: into `people`; Group, Continued, Subtotal: the group
};

struct Group {
    QString name;
    QVector<int> people;
};

QString DateText(const QDate &date) {
    return date.isValid()
               ? QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day())
               : QString();
}

class Roster {
public:
    Roster(Canvas &canvas, const QVector<PersonRecord> &people, const RosterOptions &options)
        : m_canvas(canvas), m_people(people), m_options(options) {
        m_paper = canvas.pageSize();
        m_tableTop = Margin + 58;
        m_tableBottom = m_paper.height() - Margin - 18;
        m_rowsPerPage = std::max(3, int((m_tableBottom - m_tableTop - HeaderHeight) / RowHeight));
        group();
        paginate();
        sizeColumns();
    }

    bool draw() {
        for (qsizetype page = 0; page < m_pageStarts.size(); ++page) {
            if (!m_canvas.newPage())
                return false;
            drawPage(int(page));
        }
        return true;
    }

private:
    QString cell(int person, int column) const {
        const person::Column which = m_options.columns[column];
        const PersonRecord &record = m_people[person];
        if (which == person::CitizenNumber && !m_options.fullCitizenNumbers)
            return MaskedCitizenNumber(record.value(which));
        return Shown(record, which, m_options.names);
    }
    bool leftAligned(int column) const {
        const PersonColumn &c = PersonColumns().at(m_options.columns[column]);
        return c.kind == PersonColumnKind::LongText ||
               (c.kind == PersonColumnKind::Text && c.width >= 100);
    }

    void group() {
        QHash<QString, int> byCode;
        QStringList codes;
        for (int i = 0; i < m_people.size(); ++i) {
            const QString code = m_people[i].value(person::Department);
            auto found = byCode.find(code);
            if (found == byCode.end()) {
                found = byCode.insert(code, int(m_groups.size()));
                QString name = code.isEmpty() ? QStringLiteral("（未定部门）") : code;
                if (!code.isEmpty() && m_options.names) {
                    const QString known = m_options.names(QStringLiteral("部门"), code);
                    if (!known.isEmpty())
                        name = known;
                }
                m_groups.append({name, {}});
                codes.append(code);
            }
            m_groups[*found].people.append(i);
        }
        // Groups in the order of the department's codes, people within in the caller's.
        QVector<int> order(m_groups.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return codes[a] < codes[b]; });
        QVector<Group> sorted;
        for (int g : order)
            sorted.append(std::move(m_groups[g]));
        m_groups = std::move(sorted);
    }

    // The lines of every page: a page that starts inside a group says which it continues.
    void paginate() {
        QVector<Line> lines;
        for (int g = 0; g < m_groups.size(); ++g) {
            lines.append({Line::Group, g});
            for (int person : m_groups[g].people)
                lines.append({Line::Person, person});
            lines.append({Line::Subtotal, g});
        }
        lines.append({Line::Total, 0});
        int group = -1, used = 0;
        for (const Line &line : lines) {
            if (line.kind == Line::Group)
                group = line.index;
            if (m_pageStarts.isEmpty() || used == m_rowsPerPage) {
                m_pageStarts.append(m_lines.size());
                used = 0;
                if (line.kind == Line::Person || line.kind == Line::Subtotal) {
                    m_lines.append({Line::Continued, group});
                    ++used;
                }
            }
            m_lines.append(line);
            ++used;
        }
    }

    void sizeColumns() {
        const double room = m_paper.width() - 2 * Margin;
        const int count = int(m_options.columns.size()) + 1;
        QVector<double> natural(count, 0);
        natural[0] = std::max(m_canvas.measure(QStringLiteral("序号"), Heading, 0).width(),
                              m_canvas.measure(QString::number(m_people.size()), Body, 0).width());
        for (int c = 1; c < count; ++c) {
            const QString header = PersonColumns().at(m_options.columns[c - 1]).name;
            double widest = m_canvas.measure(header, Heading, 0).width();
            QSet<QString> seen;
            for (int p = 0; p < m_people.size(); ++p) {
                const QString text = cell(p, c - 1);
                if (text.isEmpty() || seen.contains(text))
                    continue;
                seen.insert(text);
                widest = std::max(widest, m_canvas.measure(text, Body, 0).width());
            }
            natural[c] = widest;
        }
        for (double &width : natural)
            width += CellPadding;
        m_widths = natural;
        const double total = std::accumulate(natural.begin(), natural.end(), 0.0);
        if (total <= room) {
            // Spare room is shared in proportion, so the table spans the paper.
            for (double &width : m_widths)
                width *= room / total;
            return;
        }
        // Too wide: the narrow columns keep their width, the wide ones share what is left
        // evenly, so that one long column does not squeeze the others.
        QVector<bool> fixed(count, false);
        double left = room;
        int open = count;
        for (bool changed = true; changed && open > 0;) {
            changed = false;
            const double share = left / open;
            for (int c = 0; c < count; ++c)
                if (!fixed[c] && natural[c] <= share) {
                    fixed[c] = true;
                    left -= natural[c];
                    --open;
                    changed = true;
                }
        }
        for (int c = 0; c < count; ++c)
            if (!fixed[c])
                m_widths[c] = left / open;
    }

    void drawPage(int page) {
        const double width = m_paper.width() - 2 * Margin;
        DrawFitted(m_canvas, QRectF(Margin, Margin - 6, width, 34), m_options.title, Title);
        const QRectF info(Margin, Margin + 32, width, 20);
        DrawFitted(m_canvas, QRectF(info.x(), info.y(), width * 0.6, info.height()),
                   m_options.unit.isEmpty() ? QString() : QStringLiteral("单位：") + m_options.unit,
                   Info);
        TextStyle right = Info;
        right.align = Qt::AlignRight | Qt::AlignVCenter;
        DrawFitted(m_canvas, QRectF(info.x() + width * 0.6, info.y(), width * 0.4, info.height()),
                   QStringLiteral("制表日期：") + DateText(m_options.date), right);

        double y = m_tableTop, x = Margin;
        DrawCell(m_canvas, QRectF(x, y, m_widths[0], HeaderHeight), QStringLiteral("序号"),
                 Heading);
        x += m_widths[0];
        for (int c = 0; c < m_options.columns.size(); ++c) {
            DrawCell(m_canvas, QRectF(x, y, m_widths[c + 1], HeaderHeight),
                     PersonColumns().at(m_options.columns[c]).name, Heading);
            x += m_widths[c + 1];
        }
        y += HeaderHeight;

        const qsizetype first = m_pageStarts[page];
        const qsizetype end =
            page + 1 < m_pageStarts.size() ? m_pageStarts[page + 1] : m_lines.size();
        for (qsizetype i = first; i < end; ++i, y += RowHeight)
            drawLine(m_lines[i], y, width);
        m_canvas.frame(QRectF(Margin, m_tableTop, width, y - m_tableTop), 1.0);

        TextStyle footer = Body;
        footer.size = 10;
        DrawFitted(m_canvas, QRectF(Margin, m_tableBottom + 2, width, 18),
                   QStringLiteral("第 %1 页 共 %2 页").arg(page + 1).arg(m_pageStarts.size()),
                   footer);
    }

    void drawLine(const Line &line, double y, double width) {
        const QRectF whole(Margin, y, width, RowHeight);
        switch (line.kind) {
        case Line::Group:
        case Line::Continued: {
            const Group &group = m_groups[line.index];
            QString text = QStringLiteral("部门：") + group.name;
            if (line.kind == Line::Continued)
                text += QStringLiteral("（续）");
            TextStyle style = Heading;
            style.align = Qt::AlignLeft | Qt::AlignVCenter;
            DrawCell(m_canvas, whole, text, style);
            return;
        }
        case Line::Subtotal:
            DrawCell(m_canvas, whole,
                     QStringLiteral("小计：%1 人").arg(m_groups[line.index].people.size()),
                     BodyLeft);
            return;
        case Line::Total:
            DrawCell(m_canvas, whole, QStringLiteral("合计：%1 人").arg(m_people.size()), Heading);
            return;
        case Line::Person:
            break;
        }
        double x = Margin;
        DrawCell(m_canvas, QRectF(x, y, m_widths[0], RowHeight), QString::number(++m_counted),
                 Body);
        x += m_widths[0];
        for (int c = 0; c < m_options.columns.size(); ++c) {
            DrawCell(m_canvas, QRectF(x, y, m_widths[c + 1], RowHeight), cell(line.index, c),
                     leftAligned(c) ? BodyLeft : Body);
            x += m_widths[c + 1];
        }
    }

    Canvas &m_canvas;
    const QVector<PersonRecord> &m_people;
    const RosterOptions &m_options;
    QSizeF m_paper;
    double m_tableTop = 0, m_tableBottom = 0;
    int m_rowsPerPage = 0;
    QVector<Group> m_groups;
    QVector<Line> m_lines;
    QVector<qsizetype> m_pageStarts;
    QVector<double> m_widths;
    int m_counted = 0;
};

} // namespace

bool DrawRoster(Canvas &canvas, const QVector<PersonRecord> &people, const RosterOptions &options) {
    return Roster(canvas, people, options).draw();
}

} // namespace reports
