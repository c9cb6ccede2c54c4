// "关于" under 帮助: an information box with the program's title, its version, the data
// directory, the store (the server's host, port and database, never the password) and the
// versions of the toolkit and the table engine.
#include "ShellFixture.h"

#include <QDir>
#include <QtTest>
#include <sqlite3.h>

namespace {
// The lines of the box "关于" shows now.
QStringList AboutLines(MessageBoxRecorder &boxes) {
    boxes.Clear();
    Form2->N6->trigger();
    if (boxes.Count() != 1)
        return {};
    return boxes.Last().text.split(QLatin1Char('\n'));
}
} // namespace

class AboutTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Shell> shell;

private slots:
    void initTestCase() {
        // What libpq would take for keywords a service file leaves out.
        for (const char *variable : {"PGHOST", "PGPORT", "PGDATABASE", "PGUSER"})
            qunsetenv(variable);
        shell = std::make_unique<Shell>();
    }
    void cleanupTestCase() { shell.reset(); }
    void init() { shell->Reset(); }

    // The information box: the title the other boxes carry, no icon, one button "确定";
    // the program, its version, the data directory and the libraries' versions.
    void informationBox() {
        const QStringList lines = AboutLines(shell->boxes);
        QCOMPARE(shell->boxes.Count(), 1);
        const RecordedMessageBox &box = shell->boxes.Last();
        QCOMPARE(box.title, Application->Title());
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.buttons, QStringList{"确定"});
        const QStringList expected = {
            "人事管理",
            "版本：" RENSHI_VERSION,
            "数据目录：" + QDir::toNativeSeparators(shell->data->Path()),
            "数据存储：表文件",
            QStringLiteral("Qt：") + qVersion(),
            QStringLiteral("SQLite：") + sqlite3_libversion(),
        };
        QCOMPARE(lines, expected);
    }

    // The store as the service file names it, read without connecting; the password
    // never shows, however it is written.
    void serverStore_data() {
        QTest::addColumn<QByteArray>("serviceFile");
        QTest::addColumn<QString>("store");
        const QString server = "数据库服务器（主机 %1，端口 %2，数据库 %3）";
        QTest::newRow("host, port, database")
            << QByteArray("[renshi]\nhost=db.example\nport=5433\ndbname=personnel\n"
                          "user=renshi_workstation\npassword=Secret-pw-1\n")
            << server.arg("db.example", "5433", "personnel");
        QTest::newRow("spaces, comments, another section, the first value counts")
            << QByteArray("# the office's server\n[other]\nhost=elsewhere\n\n  [renshi]  \n"
                          "  host = db.example  \n  PassWord = Secret-pw-1\nhost=second\n"
                          "dbname=人事\n[later]\nport=1\n")
            << server.arg("db.example", "5432", "人事");
        QTest::newRow("no host: this machine; no database: the user's name")
            << QByteArray("[renshi]\nuser=clerk\npassword=Secret-pw-1\n")
            << server.arg("本机", "5432", "clerk");
        QTest::newRow("a host address instead of a name")
            << QByteArray("[renshi]\nhostaddr=10.0.0.7\ndbname=renshi\n")
            << server.arg("10.0.0.7", "5432", "renshi");
        QTest::newRow("no section [renshi]")
            << QByteArray("[other]\nhost=db.example\npassword=Secret-pw-1\n")
            << "数据库服务器（服务文件 '<file>' 中没有 [renshi] 一节，不知道连接哪个数据库服务器）";
    }
    void serverStore() {
        QFETCH(QByteArray, serviceFile);
        QFETCH(QString, store);
        const QString path = shell->data->FilePath("renshi-server.conf");
        shell->data->WriteFile("renshi-server.conf", serviceFile);
        const QStringList lines = AboutLines(shell->boxes);
        QCOMPARE(lines.value(3),
                 "数据存储：" + store.replace("<file>", QDir::toNativeSeparators(path)));
        QVERIFY2(!lines.join("\n").contains("Secret-pw-1"), qPrintable(lines.join(" / ")));
    }

    // A service file that cannot be read is said so; the box still comes up.
    void unreadableServiceFile() {
        const QString path = shell->data->FilePath("renshi-server.conf");
        QVERIFY(QDir().mkpath(path)); // a directory where the file should be
        QCOMPARE(AboutLines(shell->boxes).value(3), "数据存储：数据库服务器（无法读取服务文件 '" +
                                                        QDir::toNativeSeparators(path) + "'）");
    }
};

QTEST_MAIN(AboutTest)
#include "test_about.moc"
