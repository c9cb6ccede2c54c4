#include "PasswordForm.h"

#include "Application.h"
#include "KeyEvents.h"
#include "Look.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <cstring>
#include <limits>

namespace {
const QString kBandNames[] = {QStringLiteral("很弱"), QStringLiteral("弱"), QStringLiteral("中"),
                              QStringLiteral("强"), QStringLiteral("很强")};
} // namespace

TPasswordForm::TPasswordForm(const QString &name) : TModalForm(name) {
    // A dialog's frame: a caption with a close box, no minimize or maximize box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
}

QLabel *TPasswordForm::MakeLabel(const QString &caption, const QRect &place) {
    auto *label = new QLabel(caption, Client());
    label->setGeometry(place);
    return label;
}

QLineEdit *TPasswordForm::MakePasswordBox(QLabel *label, const QRect &place) {
    auto *box = new QLineEdit(Client());
    box->setGeometry(place);
    // As in the login window: no length limit of the toolkit's, which would cut a long
    // password without a word.
    box->setMaxLength(std::numeric_limits<int>::max());
    box->setEchoMode(QLineEdit::Password); // the application's style shows "*"
    label->setBuddy(box);
    box->setAccessibleName(label->text());
    return box;
}

QProgressBar *TPasswordForm::MakeStrengthBar(const QRect &place) {
    auto *bar = new QProgressBar(Client());
    bar->setGeometry(place);
    bar->setRange(0, 4);
    bar->setValue(0);
    bar->setTextVisible(true);
    bar->setFormat(QString());
    bar->setAccessibleName(QStringLiteral("口令强度"));
    return bar;
}

QPushButton *TPasswordForm::MakeButton(const QString &caption, const QRect &place) {
    auto *button = new QPushButton(caption, Client());
    button->setGeometry(place);
    button->setAutoDefault(false); // Enter reaches the buttons through the boxes' handler
    return button;
}

void TPasswordForm::BindBoxes(std::initializer_list<QLineEdit *> boxes, QLineEdit *newPassword,
                              QProgressBar *bar, QPushButton *ok, QPushButton *cancel) {
    for (QLineEdit *box : boxes) {
        SetOnKeyDown(box, [ok, cancel](QObject *, Word &key, TShiftState) {
            if (key == VK_RETURN || key == VK_ESCAPE) {
                QPushButton *button = key == VK_RETURN ? ok : cancel;
                key = 0;
                button->click();
            }
        });
    }
    connect(newPassword, &QLineEdit::textChanged, bar, [this, bar](const QString &text) {
        const int band = text.isEmpty() ? 0 : StrengthBand(text, Owner());
        bar->setValue(band);
        bar->setFormat(text.isEmpty() ? QString() : kBandNames[band]);
    });
    connect(cancel, &QPushButton::clicked, this, [this] { EndModal(TModalResult::mrCancel); });
}

bool TPasswordForm::ExecuteFor(PasswordChanger &changer, const QString &operatorName,
                               std::initializer_list<QLineEdit *> boxes, QLineEdit *first) {
    changer_ = &changer;
    operatorName_ = operatorName;
    for (QLineEdit *box : boxes)
        WipeBox(box);
    first->setFocus();
    const TModalResult result = ShowModal();
    for (QLineEdit *box : boxes)
        WipeBox(box);
    changer_ = nullptr;
    operatorName_.clear();
    return result == TModalResult::mrOk;
}

PasswordOwner TPasswordForm::Owner(std::optional<QString> oldPassword) const {
    return {changer_ ? changer_->JobNo() : QString(), operatorName_, std::move(oldPassword)};
}

bool TPasswordForm::Refused(PasswordRefusal refusal) {
    if (refusal == PasswordRefusal::None)
        return false;
    Application->ShowMessage(RefusalMessage(refusal));
    return true;
}

PasswordChanger::Outcome TPasswordForm::Store(const QString &newPassword) {
    const PasswordChanger::Outcome outcome = changer_->StorePassword(newPassword);
    switch (outcome) {
    case PasswordChanger::Outcome::Changed:
        Application->ShowMessage(ChangedMessage);
        EndModal(TModalResult::mrOk);
        break;
    case PasswordChanger::Outcome::SameAsOld:
        Refused(PasswordRefusal::SameAsOld);
        break;
    case PasswordChanger::Outcome::ChangedMeanwhile:
        Application->ShowMessage(ChangedMeanwhileMessage);
        break;
    }
    return outcome;
}

void WipeBox(QLineEdit *box) {
    // The copy shares the box's own buffer: overwriting it overwrites the box's text.
    // A text set from a literal lives in read-only memory and is no typed secret.
    QString text = box->text();
    if (!text.isEmpty() && text.data_ptr().isMutable())
        std::memset(text.data_ptr().data(), 0, size_t(text.size()) * sizeof(char16_t));
    box->setText(QString()); // drops the undo history too
}
