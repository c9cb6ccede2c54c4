// Where the tables live: a copy of the program keeps them beside its file; the installed
// program, whose file is in the install prefix's bin directory, in the system data
// directory; and what the installed program says when this user cannot work there.
#include "DataDirectory.h"
#include "DataDirectoryAccess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

class TestDataDirectory : public QObject {
    Q_OBJECT

private slots:
    // "@bin" is the install prefix's bin directory, "@tmp" a temporary directory holding
    // "copy/" and "link", a symbolic link to the bin directory.
    void ruleByProgramPlace_data() {
        QTest::addColumn<QString>("programDirectory");
        QTest::addColumn<bool>("installed");
        QTest::newRow("installed") << "@bin" << true;
        QTest::newRow("installed, trailing separator") << "@bin/" << true;
        QTest::newRow("installed, doubled separator") << "@bin//" << true;
        QTest::newRow("installed, through ..") << "@bin/../bin" << true;
        QTest::newRow("installed, through a link") << "@tmp/link" << true;
        QTest::newRow("copy elsewhere") << "@tmp/copy" << false;
        QTest::newRow("copy elsewhere, trailing separator") << "@tmp/copy/" << false;
        QTest::newRow("the prefix above bin") << "@bin/.." << false;
        QTest::newRow("a sibling whose name starts alike") << "@bin2" << false;
        QTest::newRow("the system data directory itself") << "@data" << false;
    }
    void ruleByProgramPlace() {
        QFETCH(QString, programDirectory);
        QFETCH(bool, installed);
        QTemporaryDir tmp;
        QVERIFY(QDir(tmp.path()).mkdir("copy"));
        QVERIFY(QFile::link(InstalledProgramDirectory(), tmp.path() + "/link"));
        programDirectory.replace("@bin", InstalledProgramDirectory())
            .replace("@tmp", tmp.path())
            .replace("@data", QDir::cleanPath(SystemDataDirectory()));

        const QString expected =
            installed
                ? SystemDataDirectory()
                : (programDirectory.endsWith('/') ? programDirectory : programDirectory + '/');
        QCOMPARE(DataDirectoryOfProgramIn(programDirectory), expected);
        QCOMPARE(IsInstalledProgramDirectory(programDirectory), installed);
    }

    // The test program is not installed: it keeps the portable rule.
    void runningCopyKeepsItsOwnDirectory() {
        QVERIFY(!IsInstalledProgram());
        QCOMPARE(DataDirectory(), QCoreApplication::applicationDirPath() + '/');
    }

    void usableDirectoryHasNoProblem() {
        QTemporaryDir tmp;
        QCOMPARE(SystemDataDirectoryProblem(tmp.path()), QString());
    }

    // Each message names the directory; where joining the group helps, the group too.
    void problemsNameDirectoryAndGroup_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing") << "missing"
                                 << "不存在";
        QTest::newRow("a file, not a directory") << "file"
                                                 << "不是目录";
        QTest::newRow("no rights") << "locked"
                                   << "加入 renshi 组";
    }
    void problemsNameDirectoryAndGroup() {
        QFETCH(QString, what);
        QFETCH(QString, expected);
        QTemporaryDir tmp;
        const QString path = tmp.path() + "/数据";
        if (what == "file") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (what == "locked") {
            if (::geteuid() == 0)
                QSKIP("root may work in any directory");
            QVERIFY(QDir().mkdir(path));
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner));
        }
        const QString problem = SystemDataDirectoryProblem(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY2(problem.contains(path), qPrintable(problem));
        QVERIFY2(problem.contains(expected), qPrintable(problem));
        if (what != "file")
            QVERIFY2(problem.contains("renshi 组"), qPrintable(problem));
    }
};

QTEST_MAIN(TestDataDirectory)
#include "test_data_directory.moc"
