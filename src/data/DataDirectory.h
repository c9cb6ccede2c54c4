#pragma once

#include <QString>

// The directory that holds the program file, with its trailing separator. Every table
// is opened there. Needs a QCoreApplication.
QString DataDirectory();

// Tests run the windows on a temporary directory instead of the test program's own;
// an empty text returns to the program file's directory. Nothing in the program calls it.
void SetDataDirectoryForTesting(const QString &directory);
