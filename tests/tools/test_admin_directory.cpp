// renshi-admin given no directory works on the data directory of the program beside it:
// a copy placed anywhere works on the directory that holds it.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestAdminDirectory : public QObject {
    Q_OBJECT

private slots:
    void copyWorksOnItsOwnDirectory() {
        QTemporaryDir place;
        const QString copy = place.path() + "/renshi-admin";
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + "/renshi-admin", copy));
        QProcess tool;
        tool.setWorkingDirectory(QDir::rootPath()); // not where the tables go
        tool.start(copy, {"init"});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);
        for (const char *name : {"人员.db", "身份.db", "权限.db"})
            QVERIFY2(QFileInfo::exists(place.path() + "/" + QString::fromUtf8(name)), name);
    }
};

QTEST_MAIN(TestAdminDirectory)
#include "test_admin_directory.moc"
