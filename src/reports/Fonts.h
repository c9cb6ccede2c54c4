#pragma once

#include <QStringList>

#include "Canvas.h"

namespace reports {

// The families a face is asked for, in order: the CJK face first, then the faces that
// hold the rare characters of names (outside GBK, many outside the BMP).
QStringList FaceFamilies(Face face);

} // namespace reports
