#include "MessageBoxRecorder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

MessageBoxRecorder::MessageBoxRecorder() {
    qApp->installEventFilter(this);
}

MessageBoxRecorder::~MessageBoxRecorder() {
    qApp->removeEventFilter(this);
}

QStringList MessageBoxRecorder::Texts() const {
    QStringList texts;
    for (const RecordedMessageBox &box : boxes_)
        texts << box.text;
    return texts;
}

bool MessageBoxRecorder::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::Show)
        return false;
    auto *box = qobject_cast<QMessageBox *>(watched);
    if (!box)
        return false;
    RecordedMessageBox record;
    record.title = box->windowTitle();
    // A copy of its own: a program that overwrites a secret once shown also overwrites
    // every copy that shares its buffer.
    const QString text = box->text();
    record.text = QString(text.constData(), text.size());
    record.icon = box->icon();
    for (QAbstractButton *button : box->buttons())
        record.buttons << button->text().remove(QLatin1Char('&'));
    record.modality = box->windowModality();
    boxes_.append(record);
    // Shown from exec(): the zero timer fires inside the box's own event loop.
    const qsizetype index = boxes_.size() - 1;
    QTimer::singleShot(0, box, [this, box, index, generation = generation_] {
        Dismiss(box, generation == generation_ ? index : -1);
    });
    return false;
}

void MessageBoxRecorder::Dismiss(QMessageBox *box, qsizetype index) {
    if (!box->isVisible())
        return;
    QPointer<QMessageBox> alive(box);
    const QRect frame = box->frameGeometry();
    if (index >= 0)
        boxes_[index].frame = frame;
    if (WhileShown)
        WhileShown(box);
    if (!alive || !box->isVisible())
        return;

    const QString wanted = nextAnswers_.isEmpty() ? answer_ : nextAnswers_.dequeue();
    if (wanted == CloseBox) {
        box->close();
        if (!alive || !box->isVisible()) {
            Answered(index, CloseBox);
            return;
        }
        // The box refused its close box (it has no escape button): take the default.
    }
    QAbstractButton *chosen = nullptr;
    for (QAbstractButton *button : box->buttons())
        if (button->text().remove(QLatin1Char('&')) == wanted)
            chosen = button;
    if (!chosen)
        chosen = box->defaultButton();
    if (!chosen && !box->buttons().isEmpty())
        chosen = box->buttons().front();
    if (!chosen) {
        box->reject();
        return;
    }
    Answered(index, chosen->text().remove(QLatin1Char('&')));
    chosen->click();
}

void MessageBoxRecorder::Answered(qsizetype index, const QString &answer) {
    // -1: Clear() ran while the box was up.
    if (index >= 0)
        boxes_[index].answer = answer;
}
