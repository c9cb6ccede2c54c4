// A form shown modally: ShowModal returns only once the form is hidden, with the result it
// was ended with, and the activation goes back to the form under it.
#include "Application.h"
#include "ModalForm.h"
#include "StepForm.h"

#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <memory>

Q_DECLARE_METATYPE(TModalResult)

namespace {
class Dialog : public TModalForm {
public:
    explicit Dialog(QStringList &log) : TModalForm(QStringLiteral("Dialog")) {
        resize(200, 100);
        OnActivate = [&log](QObject *) { log << QStringLiteral("Dialog"); };
    }
};
} // namespace

class ModalFormTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TApplication> app;
    QStringList log;
    StepForm *main = nullptr;
    QPointer<Dialog> dialog;

    // ShowModal with `whileShown` run inside its loop.
    TModalResult Run(const std::function<void()> &whileShown) {
        QTimer::singleShot(0, dialog, whileShown);
        return dialog->ShowModal();
    }

private slots:
    void init() {
        app = std::make_unique<TApplication>();
        main = new StepForm(QStringLiteral("Main"), log);
        app->AddForm(main);
        main->Show();
        dialog = new Dialog(log);
        app->AddForm(dialog);
        log.clear();
    }
    void cleanup() {
        app.reset();
        QVERIFY(!dialog); // the application owned it
    }

    void endsWith_data() {
        QTest::addColumn<int>("how");
        QTest::addColumn<TModalResult>("result");
        QTest::newRow("EndModal ok") << 0 << TModalResult::mrOk;
        QTest::newRow("EndModal cancel") << 1 << TModalResult::mrCancel;
        QTest::newRow("hidden by code") << 2 << TModalResult::mrCancel;
        QTest::newRow("close box") << 3 << TModalResult::mrCancel;
    }
    void endsWith() {
        QFETCH(int, how);
        QFETCH(TModalResult, result);
        bool shownModally = false;
        const TModalResult got = Run([&] {
            shownModally = dialog->isVisible() && QApplication::activeModalWidget() == dialog;
            if (how == 0)
                dialog->EndModal(TModalResult::mrOk);
            else if (how == 1)
                dialog->EndModal(TModalResult::mrCancel);
            else if (how == 2)
                dialog->Hide();
            else
                dialog->close();
        });
        QVERIFY(shownModally);
        QCOMPARE(got, result);
        QVERIFY(!dialog->isVisible());
        // Its step ran when shown, the main form's when the activation came back to it.
        QCOMPARE(log, (QStringList{"Dialog", "Main"}));
        QCOMPARE(app->ActiveForm(), main);
    }

    void resultOfAnEarlierShowIsNotKept() {
        QCOMPARE(Run([&] { dialog->EndModal(TModalResult::mrOk); }), TModalResult::mrOk);
        QCOMPARE(Run([&] { dialog->Hide(); }), TModalResult::mrCancel);
    }

    void showModalWhileShownModallyReturnsAtOnce() {
        TModalResult inner = TModalResult::mrOk;
        Run([&] {
            inner = dialog->ShowModal();
            dialog->EndModal(TModalResult::mrOk);
        });
        QCOMPARE(inner, TModalResult::mrNone);
    }
};

QTEST_MAIN(ModalFormTest)
#include "test_modal_form.moc"
