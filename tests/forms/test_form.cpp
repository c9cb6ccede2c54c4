// The form base: created hidden, placed by its design, its client area and colour, and
// the window states Show brings it into.
#include "Application.h"
#include "Form.h"

#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QScreen>
#include <QtTest>
#include <memory>

// Tests TForm under a new TApplication per test, with every form made through Add so that the
// application registers it. Checks cover the state a form starts in, how SetDesignBounds turns
// outer design bounds into a client size, painting with SetColor, Client following the central
// widget, and Show applying WindowState or undoing a minimize.
class FormTest : public QObject {
    Q_OBJECT
private slots:
    void init() { app_ = std::make_unique<TApplication>(); }
    void cleanup() { app_.reset(); }

    void createdHiddenAndTopLevel();
    void designBoundsPlaceTheClientInsideTheFrame_data();
    void designBoundsPlaceTheClientInsideTheFrame();
    void colourPaintsTheClientArea();
    void clientFollowsTheCentralWidget();
    void showBringsTheDesignedWindowState();
    void showRestoresAMinimizedForm();

private:
    // The test never deletes the form; it is left with the application that cleanup resets.
    TForm *Add(const QString &name) {
        auto *form = new TForm(name);
        Application->AddForm(form);
        return form;
    }
    std::unique_ptr<TApplication> app_;
};

void FormTest::createdHiddenAndTopLevel() {
    TForm *form = Add(QStringLiteral("Form1"));
    QCOMPARE(form->objectName(), QStringLiteral("Form1"));
    QVERIFY(!form->Visible());
    QVERIFY(form->isWindow());
    QVERIFY(form->Client());
    // The first form added becomes MainForm, yet no form is active while it is hidden.
    QCOMPARE(Application->MainForm(), form);
    QCOMPARE(Application->ActiveForm(), nullptr);
}

void FormTest::designBoundsPlaceTheClientInsideTheFrame_data() {
    QTest::addColumn<QRect>("design"); // left, top, outer width, outer height
    QTest::addColumn<QSize>("client");
    // 544 by 375 outside gives 536 by 348 inside: 8 pixels of width and 27 of height go to the
    // frame; the next row loses the same 8 and 27.
    QTest::newRow("login window") << QRect(192, 107, 544, 375) << QSize(536, 348);
    QTest::newRow("permission window") << QRect(185, 124, 566, 388) << QSize(558, 361);
    // 5 by 5 minus 8 by 27 would be negative, so the size stops at 0 by 0 and the form is never
    // shown.
    QTest::newRow("smaller than the frame") << QRect(10, 20, 5, 5) << QSize(0, 0);
}

void FormTest::designBoundsPlaceTheClientInsideTheFrame() {
    QFETCH(QRect, design);
    QFETCH(QSize, client);
    TForm *form = Add(QStringLiteral("Form1"));
    form->SetDesignBounds(design.left(), design.top(), design.width(), design.height());
    // size() is the client size, while pos() is the outer top-left from the design.
    QCOMPARE(form->size(), client);
    QCOMPARE(form->pos(), design.topLeft());
    if (client.isEmpty())
        return;
    form->Show();
    // The client's size is checked only once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QCOMPARE(form->Client()->size(), client); // no menu or status bar in this one
}

void FormTest::colourPaintsTheClientArea() {
    TForm *form = Add(QStringLiteral("Form1"));
    // 208 by 127 outside gives a 200 by 100 client, so pixel (150, 80) lies inside it and clear of
    // the label at (10, 10).
    form->SetDesignBounds(0, 0, 208, 127);
    const QColor teal(0, 128, 128);
    form->SetColor(teal);
    auto *label = new QLabel(QStringLiteral("编号"), form->Client());
    label->move(10, 10);
    form->Show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    const QImage image = form->grab().toImage();
    QCOMPARE(image.pixelColor(150, 80), teal);
    // A label without a colour of its own shows the form's.
    QCOMPARE(label->palette().color(QPalette::Window), teal);
}

void FormTest::clientFollowsTheCentralWidget() {
    TForm *form = Add(QStringLiteral("Form2"));
    auto *area = new QMdiArea;
    form->setCentralWidget(area);
    // Client reports the current central widget, not the one the form was built with.
    QCOMPARE(form->Client(), area);
}

void FormTest::showBringsTheDesignedWindowState() {
    TForm *form = Add(QStringLiteral("Form2"));
    // WindowState is set before Show, which is where it is applied.
    form->WindowState = TWindowState::wsMaximized;
    form->Show();
    QVERIFY(form->isMaximized());
    // QTRY_COMPARE retries because the maximized geometry may settle after Show returns.
    QTRY_COMPARE(form->frameGeometry().size(),
                 form->screen()->availableGeometry().size()); // kept to the work area
    form->Hide();
    // Hiding and showing again brings the designed state back.
    form->Show();
    QVERIFY(form->isMaximized());
}

void FormTest::showRestoresAMinimizedForm() {
    TForm *form = Add(QStringLiteral("Form1"));
    form->Show();
    // Minimized through Qt directly, outside TForm.
    form->showMinimized();
    QVERIFY(form->isMinimized());
    form->Show();
    QVERIFY(!form->isMinimized());
    QVERIFY(form->isVisible());
}

QTEST_MAIN(FormTest)
#include "test_form.moc"
