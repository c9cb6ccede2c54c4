#pragma once

#include <QString>

// "关于": the program, its version, where its data is, and the versions of the toolkit and
// the table engine it runs on, one line each.
QString AboutText();
