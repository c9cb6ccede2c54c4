#include "PasswordChange.h"

#include "Application.h"
#include "LimitRefusal.h"

#include <QLineEdit>

QPointer<TPasswordChangeForm> PasswordChangeForm;

TPasswordChangeForm::TPasswordChangeForm() : TPasswordForm(QStringLiteral("PasswordChangeForm")) {
    CreateDesign();
}

bool TPasswordChangeForm::Execute(PasswordChanger &changer, const QString &operatorName) {
    return ExecuteFor(changer, operatorName, {Edit1, Edit2, Edit3}, Edit1);
}

void TPasswordChangeForm::Button1Click(QObject *) {
    if (!Changer()->PasswordMatches(Edit1->text())) {
        // The limit on failed sign-ins holds: the old password was not even checked.
        const std::optional<SignInOutcome> refusal = Changer()->LimitRefusal();
        Application->ShowMessage(refusal ? LimitRefusalMessage(*refusal)
                                         : QStringLiteral("原口令不正确!"));
        Edit1->setFocus();
        return;
    }
    if (Refused(FirstRefusal(Edit2->text(), Edit3->text(), Owner(Edit1->text())))) {
        Edit2->setFocus();
        return;
    }
    Store(Edit2->text());
}
