#pragma once

#include <QColor>
#include <QMainWindow>
#include <QString>
#include <functional>
#include <optional>

// What becomes of a form after its close handler.
enum class TCloseAction { caNone, caHide, caFree, caMinimize };
enum class TWindowState { wsNormal, wsMinimized, wsMaximized };

// The form base. A form is a top-level window built from its design; it is hidden when
// created and shown, hidden and closed only through Show, Hide and Close.
class TForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm(const QString &name, QWidget *parent = nullptr);
    ~TForm() override;

    void Show(); // visible, in front, and the program's active form (its step runs)
    void Hide();
    // The close procedure: OnClose with caHide (an error there leaves the form as it is),
    // then the main form ends the program, any other form acts on the action.
    void Close();

    // The activation step, bound like an event: run by the application object.
    std::function<void(QObject *sender)> OnActivate;
    std::function<void(QObject *sender, TCloseAction &action)> OnClose;

    TWindowState WindowState = TWindowState::wsNormal;
    bool Visible() const { return isVisible(); }

    // Places the form at its designed screen position with its outer (frame) size at
    // 96 pixels per inch; the client area is what remains inside the frame. The design's
    // frame is 4 px on the left, right and bottom edges and 23 px of caption bar with the
    // top edge, so the client area is (outerWidth - 8) x (outerHeight - 27); the window
    // manager puts its own frame around that.
    void SetDesignBounds(int left, int top, int outerWidth, int outerHeight);
    // The client area's colour; its controls take it too unless they have their own.
    // Applies to the central widget in place when called.
    void SetColor(const QColor &color);

    // The client area where the design's controls are placed by absolute geometry: the
    // central widget, whatever it is at the time.
    QWidget *Client() const;

    // Hiding by any path hands the program's activation on.
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // OnClose with caHide; no value when it failed.
    std::optional<TCloseAction> RunCloseHandler();

    bool closing_ = false; // inside the close procedure
};
