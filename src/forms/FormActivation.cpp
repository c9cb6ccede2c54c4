#include "FormActivation.h"

#include "Application.h"
#include "Form.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

namespace {
// How long after our last show or raise/activate request the window system's focus changes
// are taken as its answers rather than as the user's. Under a window manager they arrive
// within ~30 ms, but not in the order asked: mapping a window focuses it, and an earlier
// activation request can land after a later one. No user switches forms that fast.
constexpr qint64 WindowSystemQuietMs = 200;
} // namespace

TFormActivation::TFormActivation(TApplication &application) : application_(application) {
    clock_.start();
    connect(qApp, &QGuiApplication::focusWindowChanged, this,
            &TFormActivation::OnFocusWindowChanged);
}

void TFormActivation::Add(TForm *form) {
    if (!zOrder_.contains(form))
        zOrder_.append(form);
}

void TFormActivation::Shown(TForm *form) {
    Add(form);
    // Asked before the step runs, so that a form the step shows in turn is the one that
    // ends up in front.
    RequestWindowActivation(form);
    if (form != active_)
        Activate(form);
}

void TFormActivation::Hidden(TForm *form) {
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

void TFormActivation::Forget(TForm *form) {
    zOrder_.removeAll(form);
    if (pendingRaise_ == form)
        pendingRaise_ = nullptr;
    if (active_ == form)
        active_ = nullptr;
}

void TFormActivation::ModalBoxOpening() {
    // The form under the box must be in front before the box appears over it.
    FlushWindowActivation();
    ++modalDepth_;
}

void TFormActivation::ModalBoxClosed() {
    --modalDepth_;
    if (active_ && !application_.Terminated())
        RequestWindowActivation(active_);
}

void TFormActivation::Activate(TForm *form) {
    active_ = form;
    zOrder_.removeAll(form);
    zOrder_.prepend(form);
    if (application_.Terminated() || !form->OnActivate)
        return;
    // A copy: the step may rebind the form's OnActivate while it runs.
    const auto step = form->OnActivate;
    application_.Guard([&] { step(form); });
}

void TFormActivation::RequestWindowActivation(TForm *form) {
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

void TFormActivation::FlushWindowActivation() {
    TForm *target = pendingRaise_;
    pendingRaise_ = nullptr;
    // A step that ran after the request may have moved activation on.
    if (active_ && target != active_)
        target = active_;
    if (!target || !target->isVisible() || application_.Terminated())
        return;
    StartQuietPeriod();
    target->raise();
    target->activateWindow();
}

void TFormActivation::StartQuietPeriod() {
    quietUntil_ = clock_.elapsed() + WindowSystemQuietMs;
    QTimer::singleShot(WindowSystemQuietMs + 1, this, [this] { EndQuietPeriod(); });
}

bool TFormActivation::AwaitingWindowSystem() const {
    return clock_.elapsed() < quietUntil_;
}

void TFormActivation::EndQuietPeriod() {
    if (AwaitingWindowSystem() || application_.Terminated() || modalDepth_ > 0)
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

void TFormActivation::OnFocusWindowChanged(QWindow *window) {
    // Null: another application or no window has the focus.
    if (!window || application_.Terminated() || modalDepth_ > 0)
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

TForm *TFormActivation::FormOfWindow(QWindow *window) const {
    if (!window)
        return nullptr; // a form that was never shown has no window either
    for (TForm *form : zOrder_)
        if (form->windowHandle() == window)
            return form;
    return nullptr;
}
