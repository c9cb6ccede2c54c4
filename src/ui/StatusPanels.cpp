#include "StatusPanels.h"

#include <QPainter>
#include <qdrawutil.h>

namespace {
constexpr int kGap = 2;   // between two panels
constexpr int kBevel = 1; // the sunken edge of a panel
} // namespace

TStatusBar::TStatusBar(const QVector<Panel> &panels, int height, QWidget *parent)
    : QStatusBar(parent), panels_(panels) {
    setFixedHeight(height);
    setSizeGripEnabled(false);
    for (const Panel &panel : panels_) {
        auto *reader = new QWidget(this);
        reader->setAttribute(Qt::WA_TransparentForMouseEvents);
        reader->setAccessibleName(panel.text);
        readers_.append(reader);
    }
}

void TStatusBar::resizeEvent(QResizeEvent *event) {
    QStatusBar::resizeEvent(event);
    for (int i = 0; i < readers_.size(); ++i)
        readers_[i]->setGeometry(PanelRect(i));
}

void TStatusBar::SetPanelText(int index, const QString &text) {
    Panel &panel = panels_[index];
    if (panel.text == text)
        return;
    panel.text = text;
    readers_[index]->setAccessibleName(text);
    update(PanelRect(index));
}

QRect TStatusBar::PanelRect(int index) const {
    int left = 0;
    for (int i = 0; i < index; ++i)
        left += panels_.at(i).width + kGap;
    const bool last = index == panels_.size() - 1;
    const int width =
        last ? qMax(panels_.at(index).width, this->width() - left) : panels_.at(index).width;
    return QRect(left, 0, width, height());
}

void TStatusBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::WindowText));
    for (int i = 0; i < panels_.size(); ++i) {
        const QRect outer = PanelRect(i);
        qDrawShadePanel(&painter, outer, palette(), true, kBevel);
        const QRect inner = outer.adjusted(kBevel + 1, kBevel, -kBevel - 1, -kBevel);
        painter.save();
        painter.setClipRect(inner);
        painter.drawText(inner, panels_.at(i).alignment | Qt::AlignVCenter, panels_.at(i).text);
        painter.restore();
    }
}
