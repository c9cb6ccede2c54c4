#include "Application.h"

#include "Exceptions.h"
#include "Form.h"
#include "Look.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <xcb/xcb.h>

TApplication *Application = nullptr;

namespace {
// How long after our last show or raise/activate request the window system's focus changes
// are taken as its answers rather than as the user's. Under a window manager they arrive
// within ~30 ms, but not in the order asked: mapping a window focuses it, and an earlier
// activation request can land after a later one. No user switches forms that fast.
constexpr qint64 WindowSystemQuietMs = 200;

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

// Sends the requests queued for the window system now rather than when the event loop
// next waits.
void FlushWindowSystem() {
    // Off X11 (the offscreen platform) there is no connection to flush.
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (xcb_connection_t *connection = x11 ? x11->connection() : nullptr)
        xcb_flush(connection);
}
} // namespace

TApplication::TApplication() {
    Application = this;
    clock_.start();
    Initialize();
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &TApplication::OnFocusWindowChanged);
}

TApplication::~TApplication() {
    // The program is ending: the forms go away without running any handler.
    terminated_ = true;
    pendingForms_.clear();
    const QVector<TForm *> owned = forms_;
    forms_.clear();
    qDeleteAll(owned);
    if (Application == this)
        Application = nullptr;
}

void TApplication::Initialize() {
    InstallFontSubstitutions();
    InstallLookStyle();
    // Hiding the last visible form (a sign-in hides the login window) must not end the
    // program; only the main form's close procedure does.
    QApplication::setQuitOnLastWindowClosed(false);
}

void TApplication::AddForm(TForm *form) {
    if (!form || forms_.contains(form))
        return;
    forms_.append(form);
    if (!zOrder_.contains(form))
        zOrder_.append(form);
}

void TApplication::CreatePendingForms() {
    // One at a time: a form's constructor may ask for another.
    while (!pendingForms_.empty()) {
        const auto create = std::move(pendingForms_.front());
        pendingForms_.erase(pendingForms_.begin());
        create();
    }
}

int TApplication::Run() {
    runStarted_ = true;
    if (TForm *main = MainForm()) {
        main->Show();
        // The window system maps the main form while the other forms are being built.
        FlushWindowSystem();
    }
    // The main form's activation step may have ended the program before the loop runs;
    // exit() outside a running loop would be lost.
    if (terminated_) {
        pendingForms_.clear();
        return 0;
    }
    CreatePendingForms();
    if (terminated_)
        return 0;
    running_ = true;
    const int result = QApplication::exec();
    running_ = false;
    return result;
}

void TApplication::Terminate() {
    terminated_ = true;
    // Not quit(): that sends a close event to every window and would run their handlers.
    // Outside Run's loop there is nothing to end, and exit() would make every later
    // event loop, a message box's too, return at once.
    if (running_)
        QCoreApplication::exit(0);
}

QString TApplication::Title() const {
    return TitleFromProgramPath(QCoreApplication::applicationFilePath());
}

QString TApplication::TitleFromProgramPath(const QString &path) {
    QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

void TApplication::ShowMessage(const QString &text) {
    QMessageBox box;
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(Title());
    box.setText(text);
    QPushButton *ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    ExecMessageBox(box);
}

void TApplication::ShowException(const Exception &error) {
    ShowErrorText(error.Message());
}

void TApplication::ShowErrorText(const QString &text) {
    QMessageBox box;
    box.setIcon(QMessageBox::Critical);
    box.setWindowTitle(Title());
    box.setText(ErrorText(text));
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    ExecMessageBox(box);
}

QString TApplication::ErrorText(const QString &text) {
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        return text + QLatin1Char('.');
    return text;
}

int TApplication::ExecMessageBox(QMessageBox &box) {
    // The form under the box must be in front before the box appears over it.
    FlushWindowActivation();
    box.setWindowModality(Qt::ApplicationModal);
    // The window manager's frame around the box is the one it puts around our forms.
    const bool overForm = active_ && active_->isVisible();
    CentreOnScreen centring(overForm && active_->screen() ? active_->screen()
                                                          : QGuiApplication::primaryScreen(),
                            overForm ? FrameOf(active_) : QMargins());
    box.installEventFilter(&centring);
    ++modalDepth_;
    const int result = box.exec();
    --modalDepth_;
    box.removeEventFilter(&centring);
    // Only the focus goes back; the active form stays the same, so no step runs.
    if (active_ && !terminated_)
        RequestWindowActivation(active_);
    return result;
}

bool TApplication::Guard(const std::function<void()> &handler) {
    try {
        handler();
        return true;
    } catch (const Exception &error) {
        ShowException(error);
    } catch (const std::exception &error) {
        ShowErrorText(QString::fromUtf8(error.what()));
    }
    return false;
}

void TApplication::FormShown(TForm *form) {
    if (!zOrder_.contains(form))
        zOrder_.append(form);
    // Asked before the step runs, so that a form the step shows in turn is the one that
    // ends up in front.
    RequestWindowActivation(form);
    if (form != active_)
        Activate(form);
}

void TApplication::FormHidden(TForm *form) {
    if (pendingRaise_ == form)
        pendingRaise_ = nullptr;
    if (form != active_)
        return;
    active_ = nullptr;
    for (TForm *next : zOrder_) {
        if (next != form && next->isVisible() && next->isEnabled()) {
            RequestWindowActivation(next);
            Activate(next);
            return;
        }
    }
}

void TApplication::FormDestroyed(TForm *form) {
    forms_.removeAll(form);
    zOrder_.removeAll(form);
    if (pendingRaise_ == form)
        pendingRaise_ = nullptr;
    if (active_ == form)
        active_ = nullptr;
}

void TApplication::Activate(TForm *form) {
    active_ = form;
    zOrder_.removeAll(form);
    zOrder_.prepend(form);
    if (terminated_ || !form->OnActivate)
        return;
    // A copy: the step may rebind the form's OnActivate while it runs.
    const auto step = form->OnActivate;
    Guard([&] { step(form); });
}

void TApplication::RequestWindowActivation(TForm *form) {
    reasserted_ = false;
    StartQuietPeriod();
    pendingRaise_ = form;
    if (raiseQueued_)
        return;
    raiseQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        raiseQueued_ = false;
        FlushWindowActivation();
    });
}

void TApplication::FlushWindowActivation() {
    TForm *target = pendingRaise_;
    pendingRaise_ = nullptr;
    // A step that ran after the request may have moved activation on.
    if (active_ && target != active_)
        target = active_;
    if (!target || !target->isVisible() || terminated_)
        return;
    StartQuietPeriod();
    target->raise();
    target->activateWindow();
}

void TApplication::StartQuietPeriod() {
    quietUntil_ = clock_.elapsed() + WindowSystemQuietMs;
    QTimer::singleShot(WindowSystemQuietMs + 1, this, [this] { EndQuietPeriod(); });
}

bool TApplication::AwaitingWindowSystem() const {
    return clock_.elapsed() < quietUntil_;
}

void TApplication::EndQuietPeriod() {
    if (AwaitingWindowSystem() || terminated_ || modalDepth_ > 0)
        return; // a later request's own timer comes
    // Answers that arrived out of order can leave the focus in another of our forms. Ask
    // once more for the active one; never while another application has the focus.
    TForm *focused = FormOfWindow(QGuiApplication::focusWindow());
    if (!focused || !active_ || focused == active_ || !active_->isVisible()) {
        reasserted_ = false;
        return;
    }
    if (reasserted_)
        return; // the window system keeps it elsewhere: leave it there
    reasserted_ = true;
    pendingRaise_ = active_;
    FlushWindowActivation();
}

void TApplication::OnFocusWindowChanged(QWindow *window) {
    // Null: another application or no window has the focus.
    if (!window || terminated_ || modalDepth_ > 0)
        return;
    // Message boxes, menus and popups are not forms.
    TForm *form = FormOfWindow(window);
    if (!form || form == active_ || AwaitingWindowSystem())
        return;
    if (!form->isVisible() || !form->isEnabled())
        return;
    reasserted_ = false;
    Activate(form);
}

TForm *TApplication::FormOfWindow(QWindow *window) const {
    if (!window)
        return nullptr; // a form that was never shown has no window either
    for (TForm *form : zOrder_)
        if (form->windowHandle() == window)
            return form;
    return nullptr;
}
