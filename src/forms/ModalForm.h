#pragma once

#include "Application.h"
#include "Form.h"

#include <QPointer>

class QEventLoop;

// How a modal form was closed.
enum class TModalResult { mrNone, mrOk, mrCancel };

// A form shown modally: ShowModal shows it over the program's other forms, which take no
// input meanwhile, and returns once it is hidden, by its buttons, its close box or code.
class TModalForm : public TForm {
    Q_OBJECT
public:
    explicit TModalForm(const QString &name);

    // Shows the form and waits in an event loop of its own until it is hidden; then the
    // activation goes back to the form under it. Returns ModalResult, mrCancel when
    // nothing set it.
    TModalResult ShowModal();
    // Sets the result and hides the form, which ends ShowModal.
    void EndModal(TModalResult result);
    TModalResult ModalResult = TModalResult::mrNone;

    void setVisible(bool visible) override;

private:
    QEventLoop *loop_ = nullptr; // ShowModal's, while it runs
};

// The form behind `form`, created the first time it is needed; the application owns it.
template <typename F> F *FormWhenNeeded(QPointer<F> &form) {
    if (!form) {
        form = new F();
        Application->AddForm(form);
    }
    return form;
}
