#include "Fonts.h"

namespace reports {

QStringList FaceFamilies(Face face) {
    const QString first = face == Face::Sans ? QStringLiteral("Noto Sans CJK SC")
                                             : QStringLiteral("Noto Serif CJK SC");
    return {first, QStringLiteral("HanaMinA"), QStringLiteral("HanaMinB")};
}

} // namespace reports
