// The main routine: the application object, the three windows in their fixed order, and
// the event loop, which shows the login window first.
#include "Accounts.h"
#include "Application.h"
#include "DataDirectory.h"
#include "DataDirectoryAccess.h"
#include "FontPreload.h"
#include "Unit1.h"
#include "Unit2.h"
#include "unit3.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>

namespace {

// The installed icon's sizes that window managers draw in title bars and switchers: named
// files, not a theme lookup at start-up; they load when the window is shown. A copy
// without an installation beside it has none.
QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64}) {
        const QString file =
            QStringLiteral(RENSHI_ICON_DIR "/%1x%1/apps/" RENSHI_APP_ID ".png").arg(size);
        if (QFileInfo::exists(file))
            icon.addFile(file, QSize(size, size));
    }
    return icon;
}

// Qt's own texts (context menus, standard buttons) in Simplified Chinese, as the rest of
// the program speaks, whatever the user's locale.
void LoadToolkitTranslations(QTranslator &translator) {
    if (translator.load(QStringLiteral("qtbase_zh_CN"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&translator);
}

// The installed program shares the system data directory with the other members of its
// group; say so plainly when this user cannot work there, before any window opens.
bool SystemDataDirectoryUsable() {
    if (!IsInstalledProgram())
        return true;
    const QString problem = SystemDataDirectoryProblem(QDir::cleanPath(SystemDataDirectory()));
    if (problem.isEmpty())
        return true;
    std::fprintf(stderr, "renshi: %s\n", problem.toUtf8().constData());
    Application->ShowErrorText(problem);
    return false;
}

} // namespace

int main(int, char *argv[]) {
    TFontPreload fonts; // while the toolkit connects to the display

    // The program takes no command-line arguments: the toolkit sees the program name only.
    int argc = 1;
    char *args[] = {argv[0], nullptr};
    QApplication app(argc, args);
    QCoreApplication::setApplicationVersion(QStringLiteral(RENSHI_VERSION));
    // The window manager ties the windows to the desktop entry and shows its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(RENSHI_APP_ID));
    QApplication::setWindowIcon(ProgramIcon());
    QTranslator toolkitTexts;
    LoadToolkitTranslations(toolkitTexts);
    fonts.Wait();

    TApplication application;
    Application->Initialize();
    if (!SystemDataDirectoryUsable())
        return 1;
    Application->CreateForm(Form1);
    Application->CreateForm(Form2);
    Application->CreateForm(Form3);
    const int exitCode = Application->Run();
    // A session left on a server would stay usable until it expired.
    EndSessions();
    return exitCode;
}
