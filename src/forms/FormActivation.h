#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QVector>

class QWindow;
class TApplication;
class TForm;

// "The program's active form" and the forms' front-to-back order, kept by the program itself
// so that activation steps run the same on every platform, with or without a window manager.
//
// The activation step of a form (its OnActivate) runs when the program's active form
// changes to it: synchronously inside Show(), when the active form is hidden (the most
// recently active visible, enabled form takes over), and when the user switches to
// another form of the program. It never runs when a message box is dismissed, when the
// program comes back from another application, or when the same form is activated again.
//
// The window system is only told afterwards (raise and activate, once per event-loop
// pass); what it reports back is taken as a user's switch only when it names a different,
// visible, enabled form of ours and does not come right after a request of ours.
class TFormActivation : public QObject {
    Q_OBJECT
public:
    // Steps run under the application's guard; none runs once it has terminated.
    explicit TFormActivation(TApplication &application);

    TForm *ActiveForm() const { return active_; }

    // Puts a form at the back of the order, unless it is known already.
    void Add(TForm *form);
    void Shown(TForm *form);  // makes it the active form, runs its step
    void Hidden(TForm *form); // hands activation on when it was the active form
    void Forget(TForm *form);

    // Around a modal box: the form under it goes to the front first, the window system's
    // focus changes are not the user's while it is up, and afterwards only the focus goes
    // back to the active form; no step runs.
    void ModalBoxOpening();
    void ModalBoxClosed();

    // True for a short while after we asked the window system to show, raise or activate a
    // window: focus changes then are its answers, not the user's switches.
    bool AwaitingWindowSystem() const;

private:
    void Activate(TForm *form);
    void RequestWindowActivation(TForm *form);
    void FlushWindowActivation();
    void OnFocusWindowChanged(QWindow *window);
    TForm *FormOfWindow(QWindow *window) const;
    void StartQuietPeriod();
    void EndQuietPeriod();

    TApplication &application_;
    QVector<TForm *> zOrder_; // every known form, most recently active first
    TForm *active_ = nullptr;
    TForm *pendingRaise_ = nullptr;
    bool raiseQueued_ = false;
    int modalDepth_ = 0; // message boxes being executed
    QElapsedTimer clock_;
    qint64 quietUntil_ = 0;   // clock_ ms: focus changes before it answer our requests
    bool reasserted_ = false; // asked again for the active form after a quiet period
};
