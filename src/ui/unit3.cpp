#include "unit3.h"

TForm3 *Form3 = nullptr;

TForm3::TForm3() : TForm(QStringLiteral("Form3")) {
    setWindowTitle(QStringLiteral("Form3"));
    SetDesignBounds(185, 124, 566, 388);
    OnActivate = [this](QObject *sender) { FormActivate(sender); };
    OnClose = [this](QObject *sender, TCloseAction &action) { FormClose(sender, action); };
}

void TForm3::FormActivate(QObject *) {}

void TForm3::FormClose(QObject *, TCloseAction &) {}
