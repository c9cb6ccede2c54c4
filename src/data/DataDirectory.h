#pragma once

#include <QString>

// Where the tables live. A copy of the program anywhere keeps its tables in the directory
// that holds its file (the portable form); the installed program, the one in the install
// prefix's bin directory, keeps them in the system data directory. Both places are known
// at build time; nothing at run time (no variable, no setting) moves them.

// The data directory of the running program, with its trailing separator. Every table is
// opened there. Needs a QCoreApplication.
QString DataDirectory();

// The data directory of a program whose file sits in `programDirectory`, with its
// trailing separator: the system data directory when that is the install prefix's bin
// directory (symbolic links and "." or ".." resolved), else the directory itself.
QString DataDirectoryOfProgramIn(const QString &programDirectory);

// The install prefix's bin directory and the system data directory (with its trailing
// separator) compiled into this build, and the group whose members share the tables there.
QString InstalledProgramDirectory();
QString SystemDataDirectory();
QString DataGroup();

// True when `programDirectory` is the install prefix's bin directory.
bool IsInstalledProgramDirectory(const QString &programDirectory);
// True when the running program is the installed one. Needs a QCoreApplication.
bool IsInstalledProgram();

// Tests run the windows on a temporary directory instead of the test program's own;
// an empty text returns to the program file's directory. Nothing in the program calls it.
void SetDataDirectoryForTesting(const QString &directory);
