// The font configuration read on its own thread before the toolkit starts, as the main
// routine does it. What it is for: once Wait() has returned, the configuration is read, and
// the toolkit's fonts come from it rather than from a reading of the toolkit's own.
#include "FontPreload.h"
#include "Look.h"

#include <fontconfig/fontconfig.h>

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

namespace {
// Run as a child process: the toolkit reaches for the fonts while the preload may still be
// reading the configuration. Prints the faces the design's fonts resolve to.
constexpr char RaceArgument[] = "--toolkit-races-the-preload";

// The faces the Serif and the Sans design fonts resolve to, one a line.
QString ResolvedFaces() {
    return QFontInfo(DesignFont(QStringLiteral("宋体"), 16)).family() + QLatin1Char('\n') +
           QFontInfo(DesignFont(QStringLiteral("System"), 11, true)).family() + QLatin1Char('\n');
}

const QString ExpectedFaces = SerifFace + QLatin1Char('\n') + SansFace + QLatin1Char('\n');

int RaceTheToolkit(int argc, char **argv) {
    TFontPreload preload;
    QApplication app(argc, argv);
    QFontDatabase::families();
    preload.Wait();
    QTextStream(stdout) << ResolvedFaces();
    return 0;
}

// A font configuration without a single font directory, named only after Wait() has
// returned: nobody may read it.
QString EmptyConfigurationFile;
// FONTCONFIG_FILE as the test was started with it, for the child.
QByteArray StartedWithConfigurationFile;
} // namespace

class FontPreloadTest : public QObject {
    Q_OBJECT
private slots:
    void toolkitFindsTheFontsReadAhead() {
        // A reading of the toolkit's own would have found the empty configuration.
        QCOMPARE(ResolvedFaces(), ExpectedFaces);
        FcStrList *files = FcConfigGetConfigFiles(nullptr);
        QStringList read;
        while (const FcChar8 *file = FcStrListNext(files))
            read << QString::fromUtf8(reinterpret_cast<const char *>(file));
        FcStrListDone(files);
        QVERIFY(!read.isEmpty());
        QVERIFY2(!read.contains(EmptyConfigurationFile), qPrintable(read.join(' ')));
    }
    void toolkitReachingFirstFindsTheSameFonts() {
        // The main routine's toolkit may want fonts before the preload is done; loading the
        // configuration on two threads at once must not lose it or the faces.
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("FONTCONFIG_FILE"));
        if (!StartedWithConfigurationFile.isEmpty())
            environment.insert(QStringLiteral("FONTCONFIG_FILE"),
                               QFile::decodeName(StartedWithConfigurationFile));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(RaceArgument)});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), ExpectedFaces);
    }
    void waitingAgainOrNeverIsHarmless() {
        TFontPreload again;
        again.Wait();
        again.Wait();
        TFontPreload neverWaited; // its destructor waits: a joinable thread would abort
    }
};

int main(int argc, char **argv) {
    if (argc > 1 && std::strcmp(argv[1], RaceArgument) == 0)
        return RaceTheToolkit(1, argv);

    TFontPreload preload;
    preload.Wait();
    QTemporaryDir dir;
    EmptyConfigurationFile = dir.filePath(QStringLiteral("empty.conf"));
    QFile empty(EmptyConfigurationFile);
    if (!dir.isValid() || !empty.open(QIODevice::WriteOnly) ||
        empty.write("<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n") < 0 || !empty.flush())
        return 2;
    empty.close();
    StartedWithConfigurationFile = qgetenv("FONTCONFIG_FILE");
    qputenv("FONTCONFIG_FILE", QFile::encodeName(EmptyConfigurationFile));

    QApplication app(argc, argv);
    FontPreloadTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_fontpreload.moc"
