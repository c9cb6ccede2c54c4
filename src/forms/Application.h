#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QVector>
#include <functional>
#include <vector>

class QMessageBox;
class QWindow;
class TForm;
class Exception;

// The application object: its title, the program's forms, the event loop, "the program's
// active form" and the message boxes. One per process, reached through `Application`.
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
class TApplication : public QObject {
    Q_OBJECT
public:
    // Needs a QApplication. Sets `Application` to this object.
    TApplication();
    // Deletes the forms added to it; no close handler and no activation step runs then.
    ~TApplication() override;

    // Maps the design's font names to installed Simplified-Chinese faces and installs the
    // style that shows "*" in password boxes. Calling it again changes nothing.
    void Initialize();

    // Creates a form; the first one created is the main form. A form asked for after the
    // main form and before Run is built by Run, in the order asked, once the main form has
    // gone to the screen and before the loop handles any event: the login window need not
    // wait for windows nobody sees yet. Until then its pointer is null.
    template <typename F> void CreateForm(F *&form) {
        form = nullptr;
        pendingForms_.push_back([this, &form] {
            form = new F();
            AddForm(form);
        });
        if (!MainForm() || runStarted_)
            CreatePendingForms();
    }
    // Builds the forms CreateForm put off, in the order asked, at once.
    void CreatePendingForms();
    // Takes ownership of the form; the first one added is the main form.
    void AddForm(TForm *form);
    const QVector<TForm *> &Forms() const { return forms_; }
    TForm *MainForm() const { return forms_.isEmpty() ? nullptr : forms_.front(); }
    TForm *ActiveForm() const { return active_; }

    // Shows the main form and runs the event loop until Terminate.
    int Run();
    // Ends the event loop once the current event has been handled; no close handler runs.
    void Terminate();
    bool Terminated() const { return terminated_; }

    // The program file's name without its directory, cut at its first ".", every letter
    // after the first in lower case.
    QString Title() const;
    static QString TitleFromProgramPath(const QString &path);

    // The information message box: centred on the screen, captioned with the title, no
    // icon, the text and one button "确定". Modal; returns when dismissed.
    void ShowMessage(const QString &text);
    // The error box: stop icon, the text with a full stop where ErrorText puts one, OK.
    void ShowException(const Exception &error);
    void ShowErrorText(const QString &text);
    static QString ErrorText(const QString &text); // adds "." after a last char above "."
    // Every other modal box of the program goes through here, so that activation stays
    // with the form under it. Returns QMessageBox::exec()'s result.
    int ExecMessageBox(QMessageBox &box);

    // Runs an event handler; an error ends it at the failing step and is shown in the
    // error box. Exceptions never cross Qt's event loop. True when the handler ran to its
    // end.
    bool Guard(const std::function<void()> &handler);

    // Used by TForm.
    void FormShown(TForm *form);     // makes it the active form, runs its step
    void FormHidden(TForm *form);    // hands activation on when it was the active form
    void FormDestroyed(TForm *form); // forgets it

    // True for a short while after the layer asked the window system to show, raise or
    // activate a window: focus changes then are its answers, not the user's switches.
    // Tests that play a user's switch wait until it is false.
    bool AwaitingWindowSystem() const;

private:
    void Activate(TForm *form);
    void RequestWindowActivation(TForm *form);
    void FlushWindowActivation();
    void OnFocusWindowChanged(QWindow *window);
    TForm *FormOfWindow(QWindow *window) const;
    void StartQuietPeriod();
    void EndQuietPeriod();

    QVector<TForm *> forms_;  // added, owned; the first is the main form
    QVector<TForm *> zOrder_; // every known form, most recently active first
    TForm *active_ = nullptr;
    TForm *pendingRaise_ = nullptr;
    bool raiseQueued_ = false;
    bool terminated_ = false;
    bool running_ = false;                            // inside Run's event loop
    bool runStarted_ = false;                         // Run has been called
    std::vector<std::function<void()>> pendingForms_; // CreateForm's, not built yet
    int modalDepth_ = 0;                              // message boxes being executed
    QElapsedTimer clock_;
    qint64 quietUntil_ = 0;   // clock_ ms: focus changes before it answer our requests
    bool reasserted_ = false; // asked again for the active form after a quiet period
};

extern TApplication *Application;

// Wraps a handler for a Qt signal so that it runs under Application->Guard.
template <typename F> auto Guarded(F handler) {
    return [handler](auto &&...args) { Application->Guard([&] { handler(args...); }); };
}
