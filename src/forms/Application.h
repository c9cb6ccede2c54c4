#pragma once

#include "FormActivation.h"
#include "MessageBoxes.h"

#include <QObject>
#include <QString>
#include <QVector>
#include <functional>
#include <vector>

class QMessageBox;
class TForm;
class Exception;

// The application object: its title, the program's forms, the event loop and the guard
// around event handlers. One per process, reached through `Application`. It keeps "the
// program's active form" in a TFormActivation and shows its boxes through TMessageBoxes.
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
    TForm *ActiveForm() const { return activation_.ActiveForm(); }

    // Shows the main form and runs the event loop until Terminate.
    int Run();
    // Ends the event loop once the current event has been handled; no close handler runs.
    void Terminate();
    bool Terminated() const { return terminated_; }

    // The program file's name without its directory, cut at its first ".", every letter
    // after the first in lower case.
    QString Title() const;
    static QString TitleFromProgramPath(const QString &path);

    // The boxes, captioned with the title (TMessageBoxes says how they look).
    void ShowMessage(const QString &text) { boxes_.ShowMessage(text); }
    void ShowException(const Exception &error);
    void ShowErrorText(const QString &text) { boxes_.ShowError(text); }
    void ShowWarning(const QString &text) { boxes_.ShowWarning(text); }
    static QString ErrorText(const QString &text) { return TMessageBoxes::ErrorText(text); }
    bool Confirm(const QString &caption, const QString &question) {
        return boxes_.Confirm(caption, question);
    }
    bool Ask(const QString &caption, const QString &question) {
        return boxes_.Ask(caption, question);
    }
    // Every other modal box of the program goes through here, so that activation stays
    // with the form under it. Returns QMessageBox::exec()'s result.
    int ExecMessageBox(QMessageBox &box) { return boxes_.Exec(box); }

    // Runs an event handler; an error ends it at the failing step and is shown in the
    // error box. Exceptions never cross Qt's event loop. True when the handler ran to its
    // end.
    bool Guard(const std::function<void()> &handler);

    // Used by TForm.
    void FormShown(TForm *form) { activation_.Shown(form); }
    void FormHidden(TForm *form) { activation_.Hidden(form); }
    void FormDestroyed(TForm *form); // forgets it

    // While the window system's answers to our requests are due (TFormActivation). Tests
    // that play a user's switch wait until it is false.
    bool AwaitingWindowSystem() const { return activation_.AwaitingWindowSystem(); }

private:
    QVector<TForm *> forms_; // added, owned; the first is the main form
    TFormActivation activation_;
    TMessageBoxes boxes_;
    bool terminated_ = false;
    bool running_ = false;                            // inside Run's event loop
    bool runStarted_ = false;                         // Run has been called
    std::vector<std::function<void()>> pendingForms_; // CreateForm's, not built yet
};

extern TApplication *Application;

// Wraps a handler for a Qt signal so that it runs under Application->Guard.
template <typename F> auto Guarded(F handler) {
    return [handler](auto &&...args) { Application->Guard([&] { handler(args...); }); };
}
