#pragma once
// The program's start-up for the in-process benchmarks: the application object and the
// three windows in the main routine's order, with the login window shown.

#include "Application.h"
#include "Unit1.h"
#include "Unit2.h"
#include "unit3.h"

#include <QApplication>

class BenchShell {
public:
    BenchShell() {
        Application->Initialize();
        Application->CreateForm(Form1);
        Application->CreateForm(Form2);
        Application->CreateForm(Form3);
        Application->CreatePendingForms(); // what Run does once the login window is up
        Form1->Show();
        QApplication::processEvents();
    }

private:
    TApplication application_; // sets Application
};
