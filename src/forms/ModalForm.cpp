#include "ModalForm.h"

#include <QEventLoop>
#include <QPointer>

TModalForm::TModalForm(const QString &name) : TForm(name) {
    setWindowModality(Qt::ApplicationModal);
}

TModalResult TModalForm::ShowModal() {
    if (loop_)
        return TModalResult::mrNone; // shown modally already, further up the stack
    ModalResult = TModalResult::mrNone;
    QPointer<TModalForm> self(this);
    QEventLoop loop;
    loop_ = &loop;
    Show();
    // Its activation step may have hidden it already.
    if (self && isVisible())
        loop.exec();
    if (!self)
        return TModalResult::mrCancel;
    loop_ = nullptr;
    return ModalResult == TModalResult::mrNone ? TModalResult::mrCancel : ModalResult;
}

void TModalForm::EndModal(TModalResult result) {
    ModalResult = result;
    Hide();
}

void TModalForm::setVisible(bool visible) {
    TForm::setVisible(visible);
    if (!visible && loop_)
        loop_->quit();
}
