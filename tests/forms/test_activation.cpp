// When a form's activation step runs: the program's active form as the application
// object keeps it, on the offscreen platform.
#include "Application.h"
#include "Exceptions.h"
#include "MessageBoxRecorder.h"
#include "StepForm.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <memory>

class ActivationTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void runShowsTheMainFormAndRunsItsStepOnce();
    void runReturnsWhenTheMainFormsStepEndsTheProgram();
    void formsAskedForBeforeRunAreBuiltOnceTheMainFormIsShown();
    void formsAskedForAreNotBuiltWhenTheMainFormsStepEndsTheProgram();
    void showRunsTheStepBeforeReturning();
    void showOfTheActiveFormRunsNoStep();
    void showOfAVisibleInactiveFormRunsItsStep();
    void hideHandsActivationOn_data();
    void hideHandsActivationOn();
    void userSwitchRunsTheStepOfTheFormSwitchedTo();
    void focusOnAHiddenOrForeignWindowRunsNoStep();
    void dismissedMessageBoxRunsNoStep();
    void throwingStepIsShownAndShowGoesOn();
    void stepShowingAnotherFormLeavesThatOneActive();
    void stepHidingItsOwnFormHandsActivationBack();
    void quickShowsFocusTheLastFormAsked();
    void earlierRequestArrivingLateIsNoSwitch();
    void focusLeftInAnotherFormIsBroughtBack();
    void destroyedFormIsForgotten();

private:
    StepForm *Add(const QString &name);
    void SettleFocusOn(TForm *form);

    std::unique_ptr<TApplication> app_;
    QStringList log_;
};

namespace {
// What the forms CreateForm builds write down: their construction, with whether the main
// form was on the screen by then, and their steps.
QStringList *creationLog = nullptr;

template <char Name> class CreatedForm : public TForm {
public:
    CreatedForm() : TForm(QString(QLatin1Char(Name))) {
        const TForm *main = Application->MainForm();
        *creationLog << "new " + objectName() + (main && main->isVisible() ? " (main shown)" : "");
        OnActivate = [this](QObject *) {
            *creationLog << "step " + objectName();
            if (Step)
                Step();
        };
    }
    std::function<void()> Step;
};
using FormA = CreatedForm<'A'>;
using FormB = CreatedForm<'B'>;
using FormC = CreatedForm<'C'>;
} // namespace

void ActivationTest::init() {
    log_.clear();
    app_ = std::make_unique<TApplication>();
}

void ActivationTest::cleanup() {
    app_.reset();
}

StepForm *ActivationTest::Add(const QString &name) {
    auto *form = new StepForm(name, log_);
    Application->AddForm(form);
    return form;
}

// Waits until the window system has answered the layer's requests, as a user would
// before switching windows.
void ActivationTest::SettleFocusOn(TForm *form) {
    QTRY_VERIFY(!Application->AwaitingWindowSystem());
    QTRY_COMPARE(QGuiApplication::focusWindow(), form->windowHandle());
}

void ActivationTest::runShowsTheMainFormAndRunsItsStepOnce() {
    StepForm *main = Add(QStringLiteral("A"));
    StepForm *other = Add(QStringLiteral("B"));
    QStringList atLoopStart;
    bool otherVisible = true;
    QTimer::singleShot(0, [&] {
        atLoopStart = log_;
        otherVisible = other->isVisible();
        QTimer::singleShot(50, [] { Application->Terminate(); });
    });
    QCOMPARE(Application->Run(), 0);

    QCOMPARE(atLoopStart, QStringList{"A"}); // the step ran before the loop started
    QCOMPARE(log_, QStringList{"A"});        // and the window system's activation ran no more
    QVERIFY(main->isVisible());
    QVERIFY(!otherVisible);
    QCOMPARE(Application->ActiveForm(), main);
    QCOMPARE(main->senders, QList<QObject *>{main});
}

void ActivationTest::runReturnsWhenTheMainFormsStepEndsTheProgram() {
    StepForm *main = Add(QStringLiteral("A"));
    main->Step = [] { Application->Terminate(); };
    // Should Run enter the loop all the same, this ends it with a code the test sees.
    QObject thisTestOnly;
    QTimer::singleShot(2000, &thisTestOnly, [] { QCoreApplication::exit(7); });
    QCOMPARE(Application->Run(), 0);
    QVERIFY(Application->Terminated());
}

void ActivationTest::formsAskedForBeforeRunAreBuiltOnceTheMainFormIsShown() {
    creationLog = &log_;
    FormA *a = nullptr;
    FormB *b = nullptr;
    FormC *c = nullptr;
    FormB *late = nullptr;
    Application->CreateForm(a);
    Application->CreateForm(b);
    Application->CreateForm(c);
    QVERIFY(a && !b && !c); // the main form at once, the others put off
    QTimer::singleShot(0, [&] {
        log_ << QString("loop: B %1, C %2").arg(b != nullptr).arg(c != nullptr);
        Application->CreateForm(late); // once Run has started: at once
        log_ << QString("late %1").arg(late != nullptr);
        Application->Terminate();
    });
    QCOMPARE(Application->Run(), 0);

    QCOMPARE(log_, (QStringList{"new A", "step A", "new B (main shown)", "new C (main shown)",
                                "loop: B 1, C 1", "new B (main shown)", "late 1"}));
    QCOMPARE(Application->Forms(), (QVector<TForm *>{a, b, c, late}));
    QCOMPARE(Application->MainForm(), a);
    QCOMPARE(Application->ActiveForm(), a);
    QVERIFY(!b->isVisible() && !c->isVisible());
}

void ActivationTest::formsAskedForAreNotBuiltWhenTheMainFormsStepEndsTheProgram() {
    creationLog = &log_;
    FormA *a = nullptr;
    FormB *b = nullptr;
    Application->CreateForm(a);
    Application->CreateForm(b);
    a->Step = [] { Application->Terminate(); };
    QCOMPARE(Application->Run(), 0);
    QCOMPARE(log_, (QStringList{"new A", "step A"}));
    QVERIFY(!b);
    QCOMPARE(Application->Forms().size(), 1);
}

void ActivationTest::showRunsTheStepBeforeReturning() {
    StepForm *a = Add(QStringLiteral("A"));
    StepForm *b = Add(QStringLiteral("B"));
    a->Show();
    QCOMPARE(log_, QStringList{"A"});
    b->Show();
    QCOMPARE(log_, (QStringList{"A", "B"}));
    QCOMPARE(Application->ActiveForm(), b);
    SettleFocusOn(b);
    QCOMPARE(log_, (QStringList{"A", "B"}));
}

void ActivationTest::showOfTheActiveFormRunsNoStep() {
    StepForm *a = Add(QStringLiteral("A"));
    a->Show();
    SettleFocusOn(a);
    a->Show();
    a->Show();
    QTest::qWait(20);
    QCOMPARE(log_, QStringList{"A"});
}

void ActivationTest::showOfAVisibleInactiveFormRunsItsStep() {
    StepForm *a = Add(QStringLiteral("A"));
    StepForm *b = Add(QStringLiteral("B"));
    a->Show();
    b->Show();
    SettleFocusOn(b);
    a->Show(); // visible already, but B had the focus
    QCOMPARE(log_, (QStringList{"A", "B", "A"}));
    QCOMPARE(Application->ActiveForm(), a);
    SettleFocusOn(a);
}

void ActivationTest::hideHandsActivationOn_data() {
    QTest::addColumn<QStringList>("shown");    // shown in this order
    QTest::addColumn<QStringList>("disabled"); // then disabled
    QTest::addColumn<QString>("hide");
    QTest::addColumn<QString>("active");    // afterwards; empty for none
    QTest::addColumn<QStringList>("steps"); // run by the hide
    QTest::newRow("active form: the one before it")
        << QStringList{"A", "B", "C"} << QStringList{} << "C"
        << "B" << QStringList{"B"};
    QTest::newRow("form that is not active") << QStringList{"A", "B", "C"} << QStringList{} << "A"
                                             << "C" << QStringList{};
    QTest::newRow("disabled form is passed over")
        << QStringList{"A", "B", "C"} << QStringList{"B"} << "C"
        << "A" << QStringList{"A"};
    QTest::newRow("recency, not creation order")
        << QStringList{"C", "A", "B"} << QStringList{} << "B"
        << "A" << QStringList{"A"};
    QTest::newRow("re-shown form counts as recent")
        << QStringList{"A", "B", "C", "A", "C"} << QStringList{} << "C"
        << "A" << QStringList{"A"};
    QTest::newRow("last visible form: none active") << QStringList{"A"} << QStringList{} << "A"
                                                    << "" << QStringList{};
    QTest::newRow("only a disabled one left: none active")
        << QStringList{"A", "B"} << QStringList{"A"} << "B"
        << "" << QStringList{};
}

void ActivationTest::hideHandsActivationOn() {
    QFETCH(QStringList, shown);
    QFETCH(QStringList, disabled);
    QFETCH(QString, hide);
    QFETCH(QString, active);
    QFETCH(QStringList, steps);

    QMap<QString, StepForm *> forms;
    for (const QString name : {"A", "B", "C"})
        forms[name] = Add(name);
    for (const QString &name : shown)
        forms[name]->Show();
    for (const QString &name : disabled)
        forms[name]->setEnabled(false);
    log_.clear();

    forms[hide]->Hide();
    QCOMPARE(log_, steps); // synchronously, inside Hide
    QVERIFY(!forms[hide]->isVisible());
    QCOMPARE(Application->ActiveForm(), active.isEmpty() ? nullptr : forms[active]);
    QTest::qWait(30);
    QCOMPARE(log_, steps);
}

void ActivationTest::userSwitchRunsTheStepOfTheFormSwitchedTo() {
    StepForm *a = Add(QStringLiteral("A"));
    StepForm *b = Add(QStringLiteral("B"));
    a->Show();
    b->Show();
    SettleFocusOn(b);

    a->activateWindow(); // as a click on A would
    QTRY_COMPARE(Application->ActiveForm(), a);
    QCOMPARE(log_, (QStringList{"A", "B", "A"}));
    b->activateWindow();
    QTRY_COMPARE(Application->ActiveForm(), b);
    QCOMPARE(log_, (QStringList{"A", "B", "A", "B"}));
    // The user's switches count in the hand-over order too.
    b->Hide();
    QCOMPARE(Application->ActiveForm(), a);
}

void ActivationTest::focusOnAHiddenOrForeignWindowRunsNoStep() {
    StepForm *a = Add(QStringLiteral("A"));
    StepForm *b = Add(QStringLiteral("B"));
    b->Show();
    b->Hide();
    a->Show();
    SettleFocusOn(a);
    log_.clear();

    QWidget foreign; // not a form of the program, like a popup or a tool window
    foreign.resize(50, 50);
    foreign.show();
    foreign.activateWindow();
    QTRY_COMPARE(QGuiApplication::focusWindow(), foreign.windowHandle());
    // Offscreen, a hidden window can still be given the focus.
    b->windowHandle()->requestActivate();
    QTest::qWait(30);
    QCOMPARE(log_, QStringList{});
    QCOMPARE(Application->ActiveForm(), a);

    // Coming back to the active form, as from another application, runs nothing either.
    a->activateWindow();
    QTRY_COMPARE(QGuiApplication::focusWindow(), a->windowHandle());
    QCOMPARE(log_, QStringList{});
}

void ActivationTest::dismissedMessageBoxRunsNoStep() {
    StepForm *a = Add(QStringLiteral("A"));
    StepForm *b = Add(QStringLiteral("B"));
    a->Show();
    b->Show();
    SettleFocusOn(b);
    MessageBoxRecorder boxes;
    Application->ShowMessage(QStringLiteral("口令不对！"));
    Application->ShowErrorText(QStringLiteral("出错"));
    QCOMPARE(boxes.Count(), 2);
    SettleFocusOn(b); // the focus is given back to the form under the box
    QCOMPARE(log_, (QStringList{"A", "B"}));
    QCOMPARE(Application->ActiveForm(), b);
}

void ActivationTest::throwingStepIsShownAndShowGoesOn() {
    StepForm *a = Add(QStringLiteral("A"));
    StepForm *b = Add(QStringLiteral("B"));
    a->Show();
    MessageBoxRecorder boxes;
    bool shownWhileBoxUp = false;
    boxes.WhileShown = [&](QMessageBox *) { shownWhileBoxUp = b->isVisible(); };
    b->Step = [] { throw EDatabaseError(QStringLiteral("Table1: 无法打开表")); };

    bool afterShow = false;
    b->Show();
    afterShow = true; // what follows the Show in the caller still runs

    QVERIFY(afterShow);
    QCOMPARE(boxes.Texts(), QStringList{QStringLiteral("Table1: 无法打开表.")});
    QVERIFY(shownWhileBoxUp);
    QVERIFY(b->isVisible());
    QCOMPARE(Application->ActiveForm(), b);
    SettleFocusOn(b);
    QCOMPARE(log_, (QStringList{"A", "B"}));

    // Every later activation tries again.
    a->Show();
    b->Show();
    QCOMPARE(boxes.Count(), 2);
}

void ActivationTest::stepShowingAnotherFormLeavesThatOneActive() {
    StepForm *a = Add(QStringLiteral("A"));
    StepForm *b = Add(QStringLiteral("B"));
    a->Step = [&] {
        if (!b->isVisible())
            b->Show();
    };
    a->Show();
    QCOMPARE(log_, (QStringList{"A", "B"}));
    QCOMPARE(Application->ActiveForm(), b);
    SettleFocusOn(b);
    QCOMPARE(log_, (QStringList{"A", "B"}));
}

void ActivationTest::stepHidingItsOwnFormHandsActivationBack() {
    StepForm *a = Add(QStringLiteral("A"));
    StepForm *b = Add(QStringLiteral("B"));
    a->Show();
    b->Step = [&] { b->Hide(); };
    b->Show();
    QCOMPARE(log_, (QStringList{"A", "B", "A"}));
    QCOMPARE(Application->ActiveForm(), a);
    SettleFocusOn(a);
    QCOMPARE(log_, (QStringList{"A", "B", "A"}));
}

void ActivationTest::quickShowsFocusTheLastFormAsked() {
    StepForm *a = Add(QStringLiteral("A"));
    StepForm *b = Add(QStringLiteral("B"));
    StepForm *c = Add(QStringLiteral("C"));
    a->Show();
    b->Show();
    c->Show();
    SettleFocusOn(c);
    QCOMPARE(log_, (QStringList{"A", "B", "C"}));
}

void ActivationTest::earlierRequestArrivingLateIsNoSwitch() {
    StepForm *a = Add(QStringLiteral("A"));
    StepForm *b = Add(QStringLiteral("B"));
    a->Show();
    QCoreApplication::processEvents(); // A's raise/activate goes out
    b->Show();                         // before the window system has answered it
    SettleFocusOn(b);
    QCOMPARE(log_, (QStringList{"A", "B"}));
    QCOMPARE(Application->ActiveForm(), b);
}

void ActivationTest::focusLeftInAnotherFormIsBroughtBack() {
    StepForm *a = Add(QStringLiteral("A"));
    StepForm *b = Add(QStringLiteral("B"));
    a->Show();
    b->Show();
    QCoreApplication::processEvents(); // B's raise/activate goes out
    // The window system answers an earlier request last and leaves the focus in A.
    a->windowHandle()->requestActivate();
    QTRY_COMPARE(QGuiApplication::focusWindow(), a->windowHandle());
    QCOMPARE(Application->ActiveForm(), b);
    SettleFocusOn(b); // asked for once more
    QCOMPARE(log_, (QStringList{"A", "B"}));
}

void ActivationTest::destroyedFormIsForgotten() {
    StepForm *a = Add(QStringLiteral("A"));
    StepForm *b = Add(QStringLiteral("B"));
    a->Show();
    b->Show();
    delete b;
    QCOMPARE(Application->ActiveForm(), nullptr);
    QVERIFY(!Application->Forms().contains(b));
    a->Show();
    QCOMPARE(Application->ActiveForm(), a);
    QTest::qWait(20); // a request for the deleted form must not fire
}

QTEST_MAIN(ActivationTest)
#include "test_activation.moc"
