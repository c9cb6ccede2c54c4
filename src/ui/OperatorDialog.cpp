#include "OperatorDialog.h"

#include "Application.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

QPointer<TOperatorDialog> OperatorDialog;

const QString TOperatorDialog::NoIdentityChosen = QStringLiteral("请选择身份!");

namespace {
QString ChoiceText(const IdentityChoice &identity) {
    return identity.name.isEmpty() ? identity.number
                                   : identity.number + QLatin1Char(' ') + identity.name;
}
} // namespace

TOperatorDialog::TOperatorDialog() : TModalForm(QStringLiteral("OperatorDialog")) {
    // A dialog's frame: a caption with a close box, no minimize or maximize box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    CreateDesign();
}

bool TOperatorDialog::Execute(const QString &caption, const AccountBook::OperatorRow &row,
                              bool jobNoFixed, const QVector<IdentityChoice> &identities,
                              const StoreStep &store) {
    setWindowTitle(caption);
    identities_ = identities;
    // The operator's own identity stays choosable even when the table no longer has it,
    // so that changing only the name keeps it.
    const auto same = [&row](const IdentityChoice &identity) {
        return identity.number.compare(row.levelNo, Qt::CaseInsensitive) == 0;
    };
    if (!row.levelNo.isEmpty() && std::none_of(identities_.begin(), identities_.end(), same))
        identities_.prepend({row.levelNo, row.levelName});
    ComboBox1->clear();
    int chosen = -1;
    for (int i = 0; i < identities_.size(); ++i) {
        ComboBox1->addItem(ChoiceText(identities_[i]));
        if (chosen < 0 && same(identities_[i]))
            chosen = i;
    }
    // A new operator's identity is the clerk's choice: none is offered ready-made.
    ComboBox1->setCurrentIndex(chosen);
    Edit1->setText(row.jobNo);
    Edit1->setReadOnly(jobNoFixed);
    Edit2->setText(row.name);
    (jobNoFixed ? Edit2 : Edit1)->setFocus();
    store_ = store;
    const TModalResult result = ShowModal();
    store_ = nullptr;
    return result == TModalResult::mrOk;
}

AccountBook::OperatorRow TOperatorDialog::Row() const {
    AccountBook::OperatorRow row;
    row.jobNo = Edit1->text();
    row.name = Edit2->text();
    const int chosen = ComboBox1->currentIndex();
    if (chosen >= 0 && chosen < identities_.size()) {
        row.levelNo = identities_[chosen].number;
        row.levelName = identities_[chosen].name;
    }
    return row;
}

void TOperatorDialog::Button1Click(QObject *) {
    if (ComboBox1->currentIndex() < 0) {
        Application->ShowMessage(NoIdentityChosen);
        ComboBox1->setFocus();
        return;
    }
    if (!store_)
        return;
    bool stored = false;
    try {
        stored = store_(Row());
    } catch (const AccountRefusal &refusal) {
        Application->ShowMessage(refusal.Message());
        return;
    }
    EndModal(stored ? TModalResult::mrOk : TModalResult::mrCancel);
}
