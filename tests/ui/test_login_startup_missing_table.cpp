// Start-up without the personnel table: the error box appears as the loop shows the login
// window, which stays shown with the table closed; a later activation opens it.
#include "ShellFixture.h"

#include "Schema.h"

#include <QPushButton>
#include <QTimer>

class TestLoginStartupMissingTable : public QObject {
    Q_OBJECT

private slots:
    void errorAtStartUpThenRetried() {
        TempDataDir data;
        data.RemoveTable(PersonnelTable());
        MessageBoxRecorder boxes;
        Shell shell;

        QStringList seen;
        QTimer::singleShot(0, [&] {
            seen << QString::number(boxes.Count()) + QString::number(Form1->isVisible()) +
                        QString::number(Form1->Table1->Active());
            CreateTableFile(data.Path(), PersonnelTable());
            data.AddOperator("A01", "", "张三", "L1", "经理");
            // The login window becomes active again: its step opens the table now.
            Form2->Show();
            Form2->Hide();
            seen << QString::number(boxes.Count()) + QString::number(Form1->Table1->Active());
            QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        });
        bool timedOut = false;
        QTimer::singleShot(10000, [&] { // never hang
            timedOut = true;
            Application->Terminate();
        });
        Application->Run();

        QVERIFY(!timedOut);
        QCOMPARE(seen, (QStringList{"110", "11"}));
        QCOMPARE(boxes.Count(), 1);
        QCOMPARE(boxes.Last().icon, QMessageBox::Critical);
        QVERIFY(boxes.Last().text.contains(data.FilePath("人员.db")));
    }
};

QTEST_MAIN(TestLoginStartupMissingTable)
#include "test_login_startup_missing_table.moc"
