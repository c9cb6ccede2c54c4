#pragma once

#include "Form.h"

// The permission-management window. Until it is built it is an empty window "Form3".
class TForm3 : public TForm {
    Q_OBJECT
public:
    TForm3();
    void FormActivate(QObject *Sender);
    void FormClose(QObject *Sender, TCloseAction &Action);
};

extern TForm3 *Form3;
