#pragma once

#include <QStatusBar>
#include <QVector>

// A status bar showing text panels side by side, each of a fixed width and text
// alignment; the last one takes the rest of the bar's width. It paints the panels itself,
// so that a text uses the whole height of the bar and is cut at its panel's edge. Each
// panel has an empty child widget over it that carries its text as accessible name, so
// that screen readers (and the end-to-end tests) can read the panels.
class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    struct Panel {
        QString text;
        int width;
        Qt::Alignment alignment;
    };

    TStatusBar(const QVector<Panel> &panels, int height, QWidget *parent = nullptr);

    int PanelCount() const { return panels_.size(); }
    QString PanelText(int index) const { return panels_.at(index).text; }
    void SetPanelText(int index, const QString &text);
    Qt::Alignment PanelAlignment(int index) const { return panels_.at(index).alignment; }
    QRect PanelRect(int index) const; // in the bar's coordinates, bevel included

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QVector<Panel> panels_;
    QVector<QWidget *> readers_; // one per panel, for the accessibility tree
};
