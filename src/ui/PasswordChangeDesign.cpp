// The password-change window's design: its controls, places, captions, font and tab order.
#include "PasswordChange.h"

#include "Application.h"
#include "Look.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

void TPasswordChangeForm::CreateDesign() {
    setWindowTitle(QStringLiteral("修改密码"));
    SetDesignBounds(245, 170, 330, 240);
    setFixedSize(size()); // a dialog is not resized
    setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));

    Label1 = MakeLabel(QStringLiteral("原口令"), QRect(24, 24, 84, 21));
    Edit1 = MakePasswordBox(Label1, QRect(112, 20, 185, 25));
    Label2 = MakeLabel(QStringLiteral("新口令"), QRect(24, 60, 84, 21));
    Edit2 = MakePasswordBox(Label2, QRect(112, 56, 185, 25));
    ProgressBar1 = MakeStrengthBar(QRect(112, 84, 185, 14));
    Label3 = MakeLabel(QStringLiteral("确认新口令"), QRect(24, 112, 84, 21));
    Edit3 = MakePasswordBox(Label3, QRect(112, 108, 185, 25));
    Button1 = MakeButton(QStringLiteral("确定"), QRect(72, 160, 75, 25));
    Button2 = MakeButton(QStringLiteral("取消"), QRect(176, 160, 75, 25));

    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit2->setObjectName(QStringLiteral("Edit2"));
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    Label3->setObjectName(QStringLiteral("Label3"));
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2->setObjectName(QStringLiteral("Button2"));

    // The boxes top to bottom, then "确定" and "取消"; the bar takes no focus.
    ProgressBar1->setFocusPolicy(Qt::NoFocus);
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Button1);
    setTabOrder(Button1, Button2);

    BindBoxes({Edit1, Edit2, Edit3}, Edit2, ProgressBar1, Button1, Button2);
    connect(Button1, &QPushButton::clicked, this,
            [this] { Application->Guard([this] { Button1Click(Button1); }); });
}
