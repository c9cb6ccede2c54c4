// The close procedure: the close handler with its action, the main form ending the
// program, a failing handler, and nothing running once the program is ending.
#include "Application.h"
#include "Exceptions.h"
#include "MessageBoxRecorder.h"
#include "StepForm.h"

#include <QCloseEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <memory>

Q_DECLARE_METATYPE(TCloseAction)

class CloseTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void handlerGetsTheFormAndHideAsItsAction();
    void actionDecidesWhatBecomesOfTheForm_data();
    void actionDecidesWhatBecomesOfTheForm();
    void everyWayOfClosingRunsTheProcedure_data();
    void everyWayOfClosingRunsTheProcedure();
    void throwingHandlerLeavesTheFormVisible_data();
    void throwingHandlerLeavesTheFormVisible();
    void closingTheMainFormEndsTheLoopAndNoOtherHandlerRuns();
    void closingTheHiddenMainFormEndsTheProgram();
    void handlerShowingAnotherFormBeforeItsFormHides();
    void handlerClosingItsOwnFormAgainRunsOnce();
    void afterTerminateNothingRuns();
    void terminateOutsideTheLoopKeepsLaterBoxesModal();
    void destroyingTheApplicationRunsNoHandler();

private:
    StepForm *Add(const QString &name);

    std::unique_ptr<TApplication> app_;
    QStringList log_;
};

void CloseTest::init() {
    log_.clear();
    app_ = std::make_unique<TApplication>();
}

void CloseTest::cleanup() {
    app_.reset();
}

StepForm *CloseTest::Add(const QString &name) {
    auto *form = new StepForm(name, log_);
    Application->AddForm(form);
    return form;
}

void CloseTest::handlerGetsTheFormAndHideAsItsAction() {
    Add(QStringLiteral("Main"));
    StepForm *form = Add(QStringLiteral("B"));
    QObject *sender = nullptr;
    std::optional<TCloseAction> given;
    form->OnClose = [&](QObject *s, TCloseAction &action) {
        sender = s;
        given = action;
    };
    form->Show();
    form->Close();
    QCOMPARE(sender, form);
    QCOMPARE(given, std::optional(TCloseAction::caHide));
    QVERIFY(!form->isVisible());
}

void CloseTest::actionDecidesWhatBecomesOfTheForm_data() {
    QTest::addColumn<bool>("mainForm");
    QTest::addColumn<TCloseAction>("action");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("minimized");
    QTest::addColumn<bool>("destroyed");
    QTest::addColumn<bool>("terminated");
    QTest::newRow("hide") << false << TCloseAction::caHide << false << false << false << false;
    QTest::newRow("none") << false << TCloseAction::caNone << true << false << false << false;
    QTest::newRow("minimize") << false << TCloseAction::caMinimize << true << true << false
                              << false;
    QTest::newRow("free") << false << TCloseAction::caFree << false << false << true << false;
    QTest::newRow("main form, hide: the program ends")
        << true << TCloseAction::caHide << true << false << false << true;
    QTest::newRow("main form, none: it stays")
        << true << TCloseAction::caNone << true << false << false << false;
}

void CloseTest::actionDecidesWhatBecomesOfTheForm() {
    QFETCH(bool, mainForm);
    QFETCH(TCloseAction, action);
    QFETCH(bool, visible);
    QFETCH(bool, minimized);
    QFETCH(bool, destroyed);
    QFETCH(bool, terminated);

    StepForm *main = Add(QStringLiteral("Main"));
    StepForm *other = Add(QStringLiteral("B"));
    QPointer<StepForm> form = mainForm ? main : other;
    form->OnClose = [action](QObject *, TCloseAction &a) { a = action; };
    form->Show();
    form->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QCOMPARE(form.isNull(), destroyed);
    if (!destroyed) {
        QCOMPARE(form->isVisible(), visible);
        QCOMPARE(form->isMinimized(), minimized);
    } else {
        QVERIFY(!Application->Forms().contains(other));
    }
    QCOMPARE(Application->Terminated(), terminated);
}

void CloseTest::everyWayOfClosingRunsTheProcedure_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("Close()") << 0;
    QTest::newRow("QWidget::close(), as the close box") << 1;
    QTest::newRow("window system close event, as Alt+F4") << 2;
}

void CloseTest::everyWayOfClosingRunsTheProcedure() {
    QFETCH(int, way);
    Add(QStringLiteral("Main"));
    StepForm *form = Add(QStringLiteral("B"));
    int closes = 0;
    form->OnClose = [&](QObject *, TCloseAction &) { ++closes; };
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form));

    if (way == 0) {
        form->Close();
    } else if (way == 1) {
        form->close();
    } else {
        QCloseEvent event;
        QCoreApplication::sendEvent(form->windowHandle(), &event);
    }
    QCOMPARE(closes, 1);
    QVERIFY(!form->isVisible());
    QVERIFY(!Application->Terminated());
}

void CloseTest::throwingHandlerLeavesTheFormVisible_data() {
    QTest::addColumn<bool>("mainForm");
    QTest::newRow("other form") << false;
    QTest::newRow("main form: the program goes on") << true;
}

void CloseTest::throwingHandlerLeavesTheFormVisible() {
    QFETCH(bool, mainForm);
    StepForm *main = Add(QStringLiteral("Main"));
    StepForm *other = Add(QStringLiteral("B"));
    StepForm *form = mainForm ? main : other;
    QStringList done;
    form->OnClose = [&](QObject *, TCloseAction &) {
        done << "first step";
        throw EDatabaseError(QStringLiteral("Table2: 无法关闭"));
    };
    form->Show();
    MessageBoxRecorder boxes;
    form->close(); // through the close box

    QCOMPARE(done, QStringList{"first step"});
    QCOMPARE(boxes.Texts(), QStringList{QStringLiteral("Table2: 无法关闭.")});
    QCOMPARE(boxes.Last().icon, QMessageBox::Critical);
    QVERIFY(form->isVisible());
    QCOMPARE(Application->ActiveForm(), form);
    QVERIFY(!Application->Terminated());

    // It can be closed once its handler succeeds.
    form->OnClose = nullptr;
    form->Close();
    QCOMPARE(mainForm ? Application->Terminated() : !form->isVisible(), true);
}

void CloseTest::closingTheMainFormEndsTheLoopAndNoOtherHandlerRuns() {
    StepForm *main = Add(QStringLiteral("Main"));
    StepForm *other = Add(QStringLiteral("B"));
    QStringList closes;
    main->OnClose = [&](QObject *, TCloseAction &) { closes << "Main"; };
    other->OnClose = [&](QObject *, TCloseAction &) { closes << "B"; };
    QTimer::singleShot(0, [&] {
        other->Show();
        QTimer::singleShot(20, [&] { main->Close(); });
    });
    QObject thisTestOnly;
    QTimer::singleShot(3000, &thisTestOnly, [] { QCoreApplication::exit(7); });

    QCOMPARE(Application->Run(), 0);
    QCOMPARE(closes, QStringList{"Main"});
    QVERIFY(Application->Terminated());
    QVERIFY(other->isVisible()); // it goes away with the program, untouched
    QCOMPARE(log_, (QStringList{"Main", "B"}));
}

void CloseTest::closingTheHiddenMainFormEndsTheProgram() {
    StepForm *main = Add(QStringLiteral("Main"));
    StepForm *other = Add(QStringLiteral("B"));
    main->Show();
    other->Show();
    main->Hide();  // signed in: the login window is hidden
    main->Close(); // the task bar's close command
    QVERIFY(Application->Terminated());
}

void CloseTest::handlerShowingAnotherFormBeforeItsFormHides() {
    // Signing out: the main window's handler shows the login window, then it hides.
    StepForm *login = Add(QStringLiteral("Login"));
    StepForm *frame = Add(QStringLiteral("Frame"));
    frame->OnClose = [&](QObject *, TCloseAction &) { login->Show(); };
    login->Show();
    frame->Show();
    login->Hide();
    log_.clear();

    frame->Close();
    QCOMPARE(log_, QStringList{"Login"}); // once: the hide hands nothing on
    QVERIFY(login->isVisible());
    QVERIFY(!frame->isVisible());
    QCOMPARE(Application->ActiveForm(), login);
    QVERIFY(!Application->Terminated());
}

void CloseTest::handlerClosingItsOwnFormAgainRunsOnce() {
    Add(QStringLiteral("Main"));
    StepForm *form = Add(QStringLiteral("B"));
    int closes = 0;
    form->OnClose = [&](QObject *, TCloseAction &) {
        ++closes;
        form->Close();
        form->close();
    };
    form->Show();
    form->Close();
    QCOMPARE(closes, 1);
    QVERIFY(!form->isVisible());
}

void CloseTest::afterTerminateNothingRuns() {
    StepForm *main = Add(QStringLiteral("Main"));
    StepForm *other = Add(QStringLiteral("B"));
    StepForm *third = Add(QStringLiteral("C"));
    int closes = 0;
    other->OnClose = [&](QObject *, TCloseAction &) { ++closes; };
    main->Show();
    other->Show();
    third->Show();
    log_.clear();

    Application->Terminate();
    other->close(); // as quit() would send to every window
    other->Close();
    third->Hide(); // no hand-over step either
    third->Show();
    QCOMPARE(closes, 0);
    QCOMPARE(log_, QStringList{});
    QVERIFY(Application->Terminated());
}

void CloseTest::terminateOutsideTheLoopKeepsLaterBoxesModal() {
    Add(QStringLiteral("Main"))->Close(); // ends the program outside Run's loop
    QVERIFY(Application->Terminated());
    app_ = std::make_unique<TApplication>(); // the next program in this process
    MessageBoxRecorder boxes;
    bool waited = false;
    boxes.WhileShown = [&](QMessageBox *) { waited = true; };
    Application->ShowMessage(QStringLiteral("x"));
    QVERIFY(waited);
    QCOMPARE(boxes.Last().answer, QStringLiteral("确定"));
}

void CloseTest::destroyingTheApplicationRunsNoHandler() {
    StepForm *main = Add(QStringLiteral("Main"));
    StepForm *other = Add(QStringLiteral("B"));
    int closes = 0;
    main->OnClose = [&](QObject *, TCloseAction &) { ++closes; };
    other->OnClose = [&](QObject *, TCloseAction &) { ++closes; };
    main->Show();
    other->Show();
    log_.clear();
    QPointer<StepForm> gone = other;
    app_.reset();
    QVERIFY(gone.isNull());
    QCOMPARE(closes, 0);
    QCOMPARE(log_, QStringList{});
}

QTEST_MAIN(CloseTest)
#include "test_close.moc"
