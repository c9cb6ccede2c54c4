#pragma once

#include <QProxyStyle>
#include <QString>

// The fonts and the style that give the windows their designed look here.

// The installed Simplified-Chinese faces that the designs' font names stand for. Without
// them a Chinese text falls back to whatever CJK face comes first, which under
// LANG=C.UTF-8 is a Japanese one, and the glyphs come out in Japanese forms.
inline const QString SansFace = QStringLiteral("Noto Sans CJK SC");
inline const QString SerifFace = QStringLiteral("Noto Serif CJK SC");

// Maps "宋体", "隶书", "System" and "MS Sans Serif" to those faces and makes the Sans face
// the application font. Calling it again changes nothing.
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
