// The font configuration read on its own thread while the toolkit starts, as the main
// routine does it, here with the toolkit reaching for fonts before the reading is done.
#include "FontPreload.h"
#include "Look.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>

class FontPreloadTest : public QObject {
    Q_OBJECT
private slots:
    void fontsResolveAsWithoutIt() {
        QCOMPARE(QFontInfo(DesignFont(QStringLiteral("宋体"), 16)).family(), SerifFace);
        QCOMPARE(QFontInfo(DesignFont(QStringLiteral("System"), 11, true)).family(), SansFace);
    }
    void waitingAgainOrNeverIsHarmless() {
        TFontPreload again;
        again.Wait();
        again.Wait();
        TFontPreload neverWaited; // its destructor waits
    }
};

int main(int argc, char **argv) {
    TFontPreload preload;
    QApplication app(argc, argv);
    // The toolkit loads the configuration itself, perhaps at the same time as the preload.
    QFontDatabase::families();
    preload.Wait();
    FontPreloadTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_fontpreload.moc"
