#pragma once

#include <QMessageBox>
#include <QObject>
#include <QQueue>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

// One message box as the program showed it.
struct RecordedMessageBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons; // button texts in the box's order, without "&" marks
    Qt::WindowModality modality = Qt::NonModal;
    QRect frame;    // on the screen, while it was shown
    QString answer; // the text of the button that dismissed it, or CloseBox
};

// Records every QMessageBox the program shows and dismisses it once it runs its own event
// loop, as an operator would: by a button, or by the close box. While one exists, no test
// blocks on a box.
class MessageBoxRecorder : public QObject {
    Q_OBJECT
public:
    // The answer that closes the box through its close box (title-bar [x]) instead.
    static inline const QString CloseBox = QStringLiteral("<close box>");

    MessageBoxRecorder();
    ~MessageBoxRecorder() override;

    // The button that dismisses every later box; empty (the default) takes the box's
    // default button, or its first one. A text the box does not have falls back likewise.
    void AnswerWith(const QString &buttonText) { answer_ = buttonText; }
    // Answers for the next boxes only, one each, before AnswerWith's applies again.
    void AnswerNextWith(const QString &buttonText) { nextAnswers_.enqueue(buttonText); }
    // Runs inside the box's own event loop, just before it is dismissed.
    std::function<void(QMessageBox *box)> WhileShown;

    const QVector<RecordedMessageBox> &Boxes() const { return boxes_; }
    qsizetype Count() const { return boxes_.size(); }
    const RecordedMessageBox &Last() const { return boxes_.back(); }
    QStringList Texts() const;
    void Clear() {
        boxes_.clear();
        ++generation_;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Dismiss(QMessageBox *box, qsizetype index);
    void Answered(qsizetype index, const QString &answer);

    QVector<RecordedMessageBox> boxes_;
    QString answer_;
    QQueue<QString> nextAnswers_;
    int generation_ = 0; // counts Clear() calls
};
