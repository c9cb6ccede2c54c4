#pragma once

#include <QFont>
#include <QProxyStyle>
#include <QString>
#include <QStringList>

// The fonts and the style that give the windows their designed look here.

// The installed Simplified-Chinese faces that the designs' font names stand for. Without
// them a Chinese text falls back to whatever CJK face comes first, which under
// LANG=C.UTF-8 is a Japanese one, and the glyphs come out in Japanese forms.
inline const QString SansFace = QStringLiteral("Noto Sans CJK SC");
inline const QString SerifFace = QStringLiteral("Noto Serif CJK SC");
// The faces a character neither of those has is looked for in next, before the system's
// own fallback: people's names keep characters outside GBK (䶮 of extension A, 𠀀 of
// extension B and beyond), which the Noto faces lack.
inline const QStringList RareCharacterFaces = {QStringLiteral("HanaMinA"),
                                               QStringLiteral("HanaMinB")};
// A face followed by the faces for rare characters.
QStringList FacesWithFallback(const QString &face);

// The installed face a design's font name stands for: "宋体" and "隶书" the Serif face,
// "System" and "MS Sans Serif" the Sans face; any other name stands for itself.
QString FaceForDesignName(const QString &designName);

// A design font: the face its design name stands for, the character height in pixels and
// the weight. The face is named at once: a family that is not installed would cost the
// toolkit a fallback search for every font before the substitution applies.
QFont DesignFont(const QString &designName, int pixelHeight, bool bold = false);

// Maps the design names above to their faces for any font still asked for by such a name,
// and makes the Sans face the application font. Calling it again changes nothing.
void InstallFontSubstitutions();

// The application style: the platform's own, except that a password box shows "*".
class TLookStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};

// Installs TLookStyle as the application style unless it is installed already.
void InstallLookStyle();
