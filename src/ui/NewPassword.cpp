#include "NewPassword.h"

#include <QLineEdit>

QPointer<TNewPasswordForm> NewPasswordForm;

TNewPasswordForm::TNewPasswordForm() : TPasswordForm(QStringLiteral("NewPasswordForm")) {
    CreateDesign();
}

bool TNewPasswordForm::Execute(PasswordChanger &changer, const QString &operatorName) {
    return ExecuteFor(changer, operatorName, {Edit1, Edit2}, Edit1);
}

void TNewPasswordForm::Button1Click(QObject *) {
    if (Refused(FirstRefusal(Edit1->text(), Edit2->text(), Owner()))) {
        Edit1->setFocus();
        return;
    }
    // Retrying cannot succeed against a value changed elsewhere: back to the sign-in.
    if (Store(Edit1->text()) == PasswordChanger::Outcome::ChangedMeanwhile)
        EndModal(TModalResult::mrCancel);
}
