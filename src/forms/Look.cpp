#include "Look.h"

#include <QApplication>
#include <QFont>

namespace {
struct DesignFace {
    QString designName;
    const QString &face;
};
// 隶书 has no clerical-script face installed; the serif face is the closest we have.
const DesignFace DesignFaces[] = {{QStringLiteral("宋体"), SerifFace},
                                  {QStringLiteral("隶书"), SerifFace},
                                  {QStringLiteral("System"), SansFace},
                                  {QStringLiteral("MS Sans Serif"), SansFace}};
} // namespace

QString FaceForDesignName(const QString &designName) {
    for (const DesignFace &entry : DesignFaces)
        if (entry.designName == designName)
            return entry.face;
    return designName;
}

QStringList FacesWithFallback(const QString &face) {
    return QStringList{face} + RareCharacterFaces;
}

QFont DesignFont(const QString &designName, int pixelHeight, bool bold) {
    QFont font;
    font.setFamilies(FacesWithFallback(FaceForDesignName(designName)));
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

void InstallFontSubstitutions() {
    for (const DesignFace &entry : DesignFaces)
        QFont::insertSubstitutions(entry.designName, FacesWithFallback(entry.face));

    QFont font = QApplication::font();
    if (font.families() != FacesWithFallback(SansFace)) {
        font.setFamilies(FacesWithFallback(SansFace));
        QApplication::setFont(font);
    }
}

int TLookStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                          QStyleHintReturn *returnData) const {
    if (hint == SH_LineEdit_PasswordCharacter)
        return '*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void InstallLookStyle() {
    if (qobject_cast<TLookStyle *>(QApplication::style()))
        return;
    QApplication::setStyle(new TLookStyle());
}
