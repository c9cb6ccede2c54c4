#include "MessageBoxes.h"

#include "Form.h"
#include "FormActivation.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <utility>

namespace {
// The window frame around a widget, as far as the window system has told it.
QMargins FrameOf(const QWidget *window) {
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
}

// Centres a message box, frame and all, on the screen by its real size, which QMessageBox
// settles only while it is being shown, after QDialog has placed it by a guessed size.
class CentreOnScreen : public QObject {
public:
    // `frame`: the frame the window manager puts around our windows, if known.
    CentreOnScreen(QScreen *screen, QMargins frame) : screen_(screen), frame_(frame) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *box = qobject_cast<QWidget *>(watched);
        const bool placed = event->type() == QEvent::Show ||
                            (event->type() == QEvent::Resize && box && box->isVisible());
        if (box && placed && screen_) {
            // Until the box is mapped, the window system has not told its own frame.
            QMargins frame = FrameOf(box);
            if (frame.isNull())
                frame = frame_;
            const QSize size = box->size();
            const QPoint centre = screen_->availableGeometry().center();
            const QPoint client(
                centre.x() - (size.width() + frame.left() + frame.right()) / 2 + frame.left(),
                centre.y() - (size.height() + frame.top() + frame.bottom()) / 2 + frame.top());
            // The client area's place: what every platform means by it, mapped or not.
            box->setGeometry(QRect(client, size));
        }
        return false;
    }

private:
    QPointer<QScreen> screen_;
    QMargins frame_;
};
} // namespace

TMessageBoxes::TMessageBoxes(TFormActivation *activation, QString programTitle)
    : activation_(activation), programTitle_(std::move(programTitle)) {}

void TMessageBoxes::ShowMessage(const QString &text) {
    QMessageBox box;
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(programTitle_);
    box.setText(text);
    QPushButton *ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    Exec(box);
}

void TMessageBoxes::ShowError(const QString &text, bool asWritten) {
    QMessageBox box;
    box.setIcon(QMessageBox::Critical);
    box.setWindowTitle(programTitle_);
    box.setText(asWritten ? text : ErrorText(text));
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    Exec(box);
}

void TMessageBoxes::ShowWarning(const QString &text) {
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(programTitle_);
    box.setTextFormat(Qt::PlainText); // a file's name in it is no markup
    box.setText(ErrorText(text));
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    Exec(box);
}

QString TMessageBoxes::ErrorText(const QString &text) {
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        return text + QLatin1Char('.');
    return text;
}

bool TMessageBoxes::Confirm(const QString &caption, const QString &question) {
    QMessageBox box(QMessageBox::Question, caption, question,
                    QMessageBox::Ok | QMessageBox::Cancel);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    const int answer = Exec(box);
    // Closing the box counts as "取消".
    return answer == QMessageBox::Ok && box.clickedButton() == box.button(QMessageBox::Ok);
}

bool TMessageBoxes::Ask(const QString &caption, const QString &question) {
    QMessageBox box(QMessageBox::Question, caption, question, QMessageBox::Yes | QMessageBox::No);
    box.setTextFormat(Qt::PlainText); // a name in the question is no markup
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    const int answer = Exec(box);
    return answer == QMessageBox::Yes && box.clickedButton() == box.button(QMessageBox::Yes);
}

int TMessageBoxes::Exec(QMessageBox &box) {
    if (activation_)
        activation_->ModalBoxOpening();
    box.setWindowModality(Qt::ApplicationModal);
    // The window manager's frame around the box is the one it puts around our forms.
    TForm *under = activation_ ? activation_->ActiveForm() : nullptr;
    const bool overForm = under && under->isVisible();
    CentreOnScreen centring(overForm && under->screen() ? under->screen()
                                                        : QGuiApplication::primaryScreen(),
                            overForm ? FrameOf(under) : QMargins());
    box.installEventFilter(&centring);
    const int result = box.exec();
    box.removeEventFilter(&centring);
    if (activation_)
        activation_->ModalBoxClosed();
    return result;
}
