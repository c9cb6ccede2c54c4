// The main routine: the application object, the three windows in their fixed order, and
// the event loop, which shows the login window first.
#include "Application.h"
#include "FontPreload.h"
#include "Unit1.h"
#include "Unit2.h"
#include "unit3.h"

#include <QApplication>

int main(int, char *argv[]) {
    TFontPreload fonts; // while the toolkit connects to the display

    // The program takes no command-line arguments: the toolkit sees the program name only.
    int argc = 1;
    char *args[] = {argv[0], nullptr};
    QApplication app(argc, args);
    fonts.Wait();

    TApplication application;
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->CreateForm(Form2);
    Application->CreateForm(Form3);
    return Application->Run();
}
