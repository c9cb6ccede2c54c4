// The new-password window's design: its controls, places, captions, font and tab order.
#include "NewPassword.h"

#include "Application.h"
#include "Look.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

void TNewPasswordForm::CreateDesign() {
    setWindowTitle(QStringLiteral("请设置新口令"));
    SetDesignBounds(245, 180, 330, 204);
    setFixedSize(size()); // a dialog is not resized
    setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));

    Label1 = MakeLabel(QStringLiteral("新口令"), QRect(24, 24, 84, 21));
    Edit1 = MakePasswordBox(Label1, QRect(112, 20, 185, 25));
    ProgressBar1 = MakeStrengthBar(QRect(112, 48, 185, 14));
    Label2 = MakeLabel(QStringLiteral("确认新口令"), QRect(24, 76, 84, 21));
    Edit2 = MakePasswordBox(Label2, QRect(112, 72, 185, 25));
    Button1 = MakeButton(QStringLiteral("确定"), QRect(72, 124, 75, 25));
    Button2 = MakeButton(QStringLiteral("取消"), QRect(176, 124, 75, 25));

    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2->setObjectName(QStringLiteral("Button2"));

    ProgressBar1->setFocusPolicy(Qt::NoFocus);
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Button1);
    setTabOrder(Button1, Button2);

    BindBoxes({Edit1, Edit2}, Edit1, ProgressBar1, Button1, Button2);
    connect(Button1, &QPushButton::clicked, this,
            [this] { Application->Guard([this] { Button1Click(Button1); }); });
}
