#pragma once

#include "Form.h"

#include <QStringList>
#include <functional>

// A form that writes its name into a shared log each time its activation step runs, and
// then does whatever the test gives it to do.
class StepForm : public TForm {
public:
    StepForm(const QString &name, QStringList &log) : TForm(name) {
        setWindowTitle(name);
        resize(200, 120);
        OnActivate = [this, &log](QObject *sender) {
            log << objectName();
            senders << sender;
            if (Step)
                Step();
        };
    }
    std::function<void()> Step;
    QList<QObject *> senders;
};
