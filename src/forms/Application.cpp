#include "Application.h"

#include "Exceptions.h"
#include "Form.h"
#include "Look.h"
#include "WindowSystem.h"

#include <QApplication>
#include <QFileInfo>

TApplication *Application = nullptr;

TApplication::TApplication() : activation_(*this), boxes_(&activation_, Title()) {
    Application = this;
    Initialize();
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
    activation_.Add(form);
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
        SendWindowSystemRequests();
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

void TApplication::ShowException(const Exception &error) {
    boxes_.ShowError(error.Message(), error.Punctuated());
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

void TApplication::FormDestroyed(TForm *form) {
    forms_.removeAll(form);
    activation_.Forget(form);
}
