#pragma once

#include <QString>

// A copy of the program at `path` that every user may run. A test that runs a tool as
// another user (as "nobody", so that file modes apply) needs one: the build tree may lie
// in a directory only its owner can enter (a clone under /root, a `mktemp -d` directory).
// Made once per program, in a temporary directory that goes when the test program ends;
// `path` itself when the copy cannot be made.
QString CopyForOthers(const QString &path);
