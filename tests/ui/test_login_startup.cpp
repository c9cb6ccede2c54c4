// Start-up as the main routine does it: the event loop shows the login window, whose step
// opens the personnel table, and Enter on "退出" ends the loop. One run per program.
#include "ShellFixture.h"

#include <QPushButton>
#include <QTimer>

class TestLoginStartup : public QObject {
    Q_OBJECT

private slots:
    void startUpAndExit() {
        TempDataDir data;
        MessageBoxRecorder boxes;
        Shell shell;
        QVERIFY(!Form1->isVisible() && !Form2->isVisible() && !Form3->isVisible());

        QStringList steps;
        for (TForm *form : {static_cast<TForm *>(Form1), static_cast<TForm *>(Form2),
                            static_cast<TForm *>(Form3)}) {
            const auto step = form->OnActivate;
            form->OnActivate = [&steps, step, form](QObject *sender) {
                steps << form->objectName();
                step(sender);
            };
        }
        int closeHandlers = 0;
        Form2->OnClose = [&](QObject *, TCloseAction &) { ++closeHandlers; };
        Form3->OnClose = [&](QObject *, TCloseAction &) { ++closeHandlers; };

        // What the running loop shows, read from inside it.
        QStringList seen;
        QTimer::singleShot(0, [&] {
            seen << QString::number(Form1->isVisible()) + QString::number(Form2->isVisible()) +
                        QString::number(Form3->isVisible());
            seen << QString::number(Form1->Table1->Active()) +
                        QString::number(Form2->Table1->Active());
            seen << Form1->focusWidget()->objectName();
            seen << QString::number(Form1->pos().x()) + "," + QString::number(Form1->pos().y());
            Form1->Button1->setFocus();
            QTest::keyClick(Form1->Button1, Qt::Key_Return);
        });
        bool timedOut = false;
        QTimer::singleShot(10000, [&] { // never hang
            timedOut = true;
            Application->Terminate();
        });
        const int result = Application->Run();

        QVERIFY(!timedOut);
        QCOMPARE(result, 0);
        QVERIFY(Application->Terminated());
        QCOMPARE(seen, (QStringList{"100", "10", "Edit1", "204,128"}));
        QCOMPARE(steps, QStringList{"Form1"});
        QCOMPARE(closeHandlers, 0);
        QCOMPARE(boxes.Count(), 0);
    }
};

QTEST_MAIN(TestLoginStartup)
#include "test_login_startup.moc"
