// "数据备份" under 系统维护: the folder asked for (the test's chooser in place of the folder
// dialog), the backup made with a progress dialog whose "取消" leaves nothing, the box that
// says where it is or why there is none, and the right of 系统维护 read at the click and
// again once the folder is chosen. With RENSHI_TEST_STORE=api, a desk on the server's
// functions writes nothing and names the administrator's command.
#include "ShellFixture.h"

#include "../data/TableFixture.h"
#include "Backup.h"
#include "DataBackup.h"
#include "DataDirectory.h"
#include "ImmutableFile.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {
const QStringList kAllTrue(6, "True");

// What the test's chooser answers, and how often it was asked.
QString chosen;
int asked = 0;
std::function<void()> whileChoosing;
QString Choose(QWidget *) {
    ++asked;
    if (whileChoosing)
        whileChoosing();
    return chosen;
}

QStringList Entries(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}
} // namespace

class TestDataBackup : public QObject {
    Q_OBJECT
    std::unique_ptr<Shell> shell;
    std::unique_ptr<QTemporaryDir> destination;

private slots:
    void initTestCase() {
        shell = std::make_unique<Shell>();
        DataBackup::ChooseFolder = Choose;
    }
    void cleanupTestCase() {
        SetDataDirectoryForTesting(QString());
        shell.reset();
    }
    void init() {
        if (fixture::OnApi())
            return;
        shell->Reset();
        destination = std::make_unique<QTemporaryDir>();
        chosen = destination->path();
        asked = 0;
        whileChoosing = nullptr;
        shell->data->AddOperator("A01", "", "张三", "L1", "经理");
        shell->data->AddPermission("L1", kAllTrue);
        Shell::SignIn("A01", "");
        QVERIFY(Form2->isVisible());
        QVERIFY(Form2->N5->isEnabled());
    }

    void backsUpIntoTheChosenFolder() {
        if (fixture::OnApi())
            QSKIP("on the files");
        Form2->N5->trigger();
        QCOMPARE(asked, 1);
        const QStringList backups = Entries(chosen);
        QCOMPARE(backups.size(), 1);
        const QString folder = QDir(chosen).filePath(backups.first());
        QVERIFY(QFileInfo::exists(QDir(folder).filePath(kBackupManifestName)));
        QCOMPARE(shell->boxes.Texts(), QStringList{"备份已完成：" + folder});
        QCOMPARE(shell->boxes.Last().icon, QMessageBox::NoIcon);
        QCOMPARE(Application->ActiveForm(), Form2);
    }

    void noFolderChosenDoesNothing() {
        if (fixture::OnApi())
            QSKIP("on the files");
        chosen.clear();
        Form2->N5->trigger();
        QCOMPARE(asked, 1);
        QCOMPARE(shell->boxes.Count(), 0);
    }

    void cancelLeavesNothing() {
        if (fixture::OnApi())
            QSKIP("on the files");
        QStringList unnamed;
        QString cancelText;
        QTimer press;
        press.setInterval(0);
        connect(&press, &QTimer::timeout, [&] {
            auto *dialog = Form2->findChild<QProgressDialog *>("BackupProgress");
            if (!dialog || !dialog->isVisible())
                return;
            press.stop();
            for (QWidget *child : dialog->findChildren<QWidget *>())
                if (child->objectName().isEmpty())
                    unnamed << child->metaObject()->className();
            auto *cancel = dialog->findChild<QPushButton *>("BackupCancel");
            cancelText = cancel->text();
            cancel->click();
        });
        press.start();
        Form2->N5->trigger();
        QCOMPARE(cancelText, QString("取消"));
        QCOMPARE(unnamed, QStringList());
        QCOMPARE(Entries(chosen), QStringList());
        QCOMPARE(shell->boxes.Count(), 0);
        QVERIFY(!Form2->findChild<QProgressDialog *>("BackupProgress"));
    }

    void refusalsShowTheReason_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("message");
        QTest::newRow("inside the data directory") << "inside"
                                                   << "备份不能放在数据目录";
        QTest::newRow("read-only, the system's reason along")
            << "read-only"
            << "无法在目录 '%1' 中写入（Operation not permitted）";
    }
    void refusalsShowTheReason() {
        if (fixture::OnApi())
            QSKIP("on the files");
        QFETCH(QString, where);
        QFETCH(QString, message);
        std::unique_ptr<ImmutableFile> locked;
        if (where == "inside") {
            chosen = shell->data->Path() + "备份";
            QDir().mkpath(chosen);
        } else {
            locked = std::make_unique<ImmutableFile>(chosen);
            if (!locked->IsSet())
                QSKIP("chattr +i is not available here");
        }
        Form2->N5->trigger();
        QCOMPARE(shell->boxes.Count(), 1);
        QCOMPARE(shell->boxes.Last().icon, QMessageBox::Critical);
        QVERIFY2(shell->boxes.Last().text.contains(message.arg(chosen)),
                 qPrintable(shell->boxes.Last().text));
        QCOMPARE(Entries(chosen), QStringList());
    }

    void onlyWhileTheRightHolds() {
        if (fixture::OnApi())
            QSKIP("on the files");
        // Taken away since the menu was shown: nothing is asked.
        shell->data->Exec("权限.db", "UPDATE 权限 SET 系统维护 = 0");
        Form2->N5->trigger();
        QCOMPARE(asked, 0);
        // Taken away while the folder was being chosen: nothing is written.
        shell->data->Exec("权限.db", "UPDATE 权限 SET 系统维护 = 1");
        whileChoosing = [this] { shell->data->Exec("权限.db", "UPDATE 权限 SET 系统维护 = 0"); };
        Form2->N5->trigger();
        QCOMPARE(asked, 1);
        QCOMPARE(Entries(chosen), QStringList());
        QCOMPARE(shell->boxes.Count(), 0);
    }

    void aDeskWritesNothing() {
        if (!fixture::OnApi())
            QSKIP("runs on the test cluster only (RENSHI_TEST_STORE=api)");
        namespace api = fixture::server::api;
        QTemporaryDir dir;
        for (const TableDef &def : AllTables())
            fixture::CreateTable(dir.path(), def);
        fixture::Exec(dir.filePath("权限.db"),
                      QStringLiteral("INSERT INTO 权限 (权限编号, 人事档案, 报表打印, 工资管理, "
                                     "系统维护, 信息查询, 人员管理) VALUES ('%1', TRUE, TRUE, "
                                     "TRUE, TRUE, TRUE, TRUE);")
                          .arg(api::kLevel));
        EndSessions();
        for (TTable *table : {Form1->Table1, Form3->Table1, Form3->Table2, Form3->Table3})
            table->Close();
        SetDataDirectoryForTesting(dir.path() + QLatin1Char('/'));
        Form2->Hide();
        Form1->Show();
        Form1->FormActivate(Form1);
        shell->boxes.Clear();
        Shell::SignIn(api::kOperator, api::kPassword);
        QVERIFY(Form2->isVisible());
        asked = 0;
        Form2->N5->trigger();
        QCOMPARE(asked, 0);
        QCOMPARE(shell->boxes.Texts(), QStringList{BackupNeedsOwnerRole()});
        QVERIFY(shell->boxes.Last().text.contains("renshi-admin backup"));
        Form2->N19->trigger();
    }
};

QTEST_MAIN(TestDataBackup)
#include "test_data_backup.moc"
