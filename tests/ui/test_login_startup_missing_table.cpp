// Start-up without the personnel table: the error box appears as the loop shows the login
// window, which stays shown with the table closed; a later activation opens it. Start-up
// in a data directory without any table says what the administrator has to do.
#include "ShellFixture.h"

#include "Schema.h"

#include <QDir>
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

    // None of the tables there, or one of them only, or a server named instead: only the
    // place nobody has set up gets the administrator's errand instead of the engine's text.
    void emptyDirectorySaysWhatToDo_data() {
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<bool>("errand");
        QTest::newRow("no table") << QStringList{} << true;
        QTest::newRow("the identity table only") << QStringList{"身份.db"} << false;
        QTest::newRow("a server named") << QStringList{"renshi-server.conf"} << false;
    }
    void emptyDirectorySaysWhatToDo() {
        QFETCH(QStringList, kept);
        QFETCH(bool, errand);
        TempDataDir data;
        for (const TableDef &table : AllTables())
            if (!kept.contains(table.FileName()))
                data.RemoveTable(table);
        if (kept.contains("renshi-server.conf"))
            // A server nobody can reach: the connection's own error is the one to show.
            data.WriteFile("renshi-server.conf", "[renshi]\nhost=/nonexistent\ndbname=none\n");
        MessageBoxRecorder boxes;
        Shell shell;
        QTimer::singleShot(0, [] { Application->Terminate(); });
        Application->Run();

        QCOMPARE(boxes.Count(), 1);
        QCOMPARE(boxes.Last().icon, QMessageBox::Critical);
        const QString said = QStringLiteral("数据目录 %1 中还没有数据表：请系统管理员运行 sudo "
                                            "renshi-admin init（试用可运行 sudo renshi-admin "
                                            "demo）。")
                                 .arg(QDir::cleanPath(data.Path()));
        if (errand)
            QCOMPARE(boxes.Last().text, said);
        else
            QVERIFY2(!boxes.Last().text.contains("还没有数据表"), qPrintable(boxes.Last().text));
        QVERIFY(!Form1->Table1->Active());
    }
};

QTEST_MAIN(TestLoginStartupMissingTable)
#include "test_login_startup_missing_table.moc"
