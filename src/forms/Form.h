#pragma once

#include <QMainWindow>
#include <QString>
#include <functional>

// What becomes of a form after its close handler.
enum class TCloseAction { caNone, caHide, caFree, caMinimize };
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };

// The form base. A form is a top-level window built from its design; it is hidden when
// created and shown, hidden and closed only through Show, Hide and Close.
class TForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm(const QString &name, QWidget *parent = nullptr);

    void Show(); // visible, in front, and the program's active form (its step runs)
    void Hide();
    void Close(); // the close procedure: OnClose with caHide, then end or hide

    // The activation step, bound like an event: run by the application object.
    std::function<void(QObject *sender)> OnActivate;
    std::function<void(QObject *sender, TCloseAction &action)> OnClose;

    TWindowState WindowState = TWindowState::wsNormal;
    bool Visible() const { return isVisible(); }

    // Places the form at its designed screen position with its outer (frame) size at
    // 96 pixels per inch; the client area is what remains inside the frame.
    void SetDesignBounds(int left, int top, int outerWidth, int outerHeight);
    void SetColor(const QColor &color); // the client area's colour

    // The client area where the design's controls are placed by absolute geometry.
    QWidget *Client() const;

protected:
    void closeEvent(QCloseEvent *event) override;
};
