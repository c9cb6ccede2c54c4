#include "KeyEvents.h"

#include "Application.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

Word VirtualKeyOf(int qtKey) {
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return Word(qtKey); // Qt's codes for these are their upper-case ASCII codes
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return Word(VK_F1 + (qtKey - Qt::Key_F1));
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: // Shift+Tab
        return VK_TAB;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    default:
        return 0;
    }
}

namespace {

// Lives as a child of its control, so it goes with it.
class KeyDownFilter : public QObject {
public:
    KeyDownFilter(QWidget *control, TKeyEvent handler)
        : QObject(control), control_(control), handler_(std::move(handler)) {}
    void SetHandler(TKeyEvent handler) { handler_ = std::move(handler); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != control_ || event->type() != QEvent::KeyPress || !handler_ || !Application)
            return false;
        const auto *keyEvent = static_cast<QKeyEvent *>(event);
        const Word original = VirtualKeyOf(keyEvent->key());
        Word key = original;
        const TShiftState shift = keyEvent->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                           Qt::AltModifier | Qt::MetaModifier);
        const TKeyEvent handler = handler_; // the handler may bind another one
        QPointer<QWidget> control(control_);
        const bool ran = Application->Guard([&] { handler(control_, key, shift); });
        if (!control)
            return true;
        // A key without a code here goes on unless a handler failed; only a handler
        // that turns a key into 0 swallows it.
        return !ran || (original != 0 && key == 0);
    }

private:
    QWidget *control_;
    TKeyEvent handler_;
};

} // namespace

void SetOnKeyDown(QWidget *control, TKeyEvent handler) {
    if (!control)
        return;
    for (QObject *child : control->children()) {
        if (auto *filter = dynamic_cast<KeyDownFilter *>(child)) {
            filter->SetHandler(std::move(handler));
            return;
        }
    }
    auto *filter = new KeyDownFilter(control, std::move(handler));
    control->installEventFilter(filter);
}
