#include "Form.h"

#include "Application.h"
#include "WindowSystem.h"

#include <QCloseEvent>
#include <QPalette>
#include <QPointer>

namespace {
// The design's window frame: 4 px on the left, right and bottom edges, and 23 px for the
// caption bar with the top edge.
constexpr int FrameWidth = 4;
constexpr int CaptionHeight = 23;
} // namespace

TForm::TForm(const QString &name, QWidget *parent) : QMainWindow(parent) {
    setObjectName(name);
    setCentralWidget(new QWidget(this));
}

TForm::~TForm() {
    if (Application)
        Application->FormDestroyed(this);
}

void TForm::Show() {
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    if (WindowState == TWindowState::wsMaximized)
        showMaximized();
    else if (WindowState == TWindowState::wsMinimized)
        showMinimized();
    else
        show();
    // The window manager maps the window while its activation step runs: at start-up the
    // login window's step opens the personnel table.
    SendWindowSystemRequests();
    if (Application)
        Application->FormShown(this);
}

void TForm::Hide() {
    hide();
}

void TForm::setVisible(bool visible) {
    const bool wasVisible = isVisible();
    QMainWindow::setVisible(visible);
    if (wasVisible && !isVisible() && Application)
        Application->FormHidden(this);
}

void TForm::Close() {
    // A handler that closes its own form again must not start over.
    if (closing_)
        return;
    if (!Application || Application->Terminated()) {
        hide(); // the program is ending: no handler runs any more
        return;
    }
    QPointer<TForm> self(this);
    closing_ = true;
    const std::optional<TCloseAction> action = RunCloseHandler();
    if (!self)
        return;
    closing_ = false;
    if (!action || Application->Terminated() || *action == TCloseAction::caNone)
        return;
    if (this == Application->MainForm()) {
        Application->Terminate();
        return;
    }
    switch (*action) {
    case TCloseAction::caNone:
        break;
    case TCloseAction::caHide:
        hide();
        break;
    case TCloseAction::caMinimize:
        showMinimized();
        break;
    case TCloseAction::caFree:
        hide();
        deleteLater();
        break;
    }
}

std::optional<TCloseAction> TForm::RunCloseHandler() {
    TCloseAction action = TCloseAction::caHide;
    if (!OnClose)
        return action;
    const auto handler = OnClose; // the handler may rebind OnClose
    if (!Application->Guard([&] { handler(this, action); }))
        return std::nullopt; // the window stays as it is
    return action;
}

void TForm::closeEvent(QCloseEvent *event) {
    if (!Application || Application->Terminated()) {
        event->accept(); // the program is ending: let it go without a handler
        return;
    }
    // The close procedure hides or ends the program itself.
    event->ignore();
    Application->Guard([this] { Close(); });
}

void TForm::SetDesignBounds(int left, int top, int outerWidth, int outerHeight) {
    resize(qMax(0, outerWidth - 2 * FrameWidth), qMax(0, outerHeight - FrameWidth - CaptionHeight));
    move(left, top);
}

void TForm::SetColor(const QColor &color) {
    QWidget *client = Client();
    if (!client)
        return;
    QPalette palette = client->palette();
    palette.setColor(QPalette::Window, color);
    client->setPalette(palette);
    client->setAutoFillBackground(true);
}

QWidget *TForm::Client() const {
    return centralWidget();
}
