#include "Look.h"

#include <QApplication>
#include <QFont>

void InstallFontSubstitutions() {
    // 隶书 has no clerical-script face installed; the serif face is the closest we have.
    QFont::insertSubstitutions(QStringLiteral("宋体"), {SerifFace});
    QFont::insertSubstitutions(QStringLiteral("隶书"), {SerifFace});
    QFont::insertSubstitutions(QStringLiteral("System"), {SansFace});
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {SansFace});

    QFont font = QApplication::font();
    if (font.families() != QStringList{SansFace}) {
        font.setFamilies({SansFace});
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
