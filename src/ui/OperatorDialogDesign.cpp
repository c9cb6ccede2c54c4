// The operator dialog's design: its controls, places, captions, font and tab order.
#include "OperatorDialog.h"

#include "Application.h"
#include "KeyEvents.h"
#include "Look.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>

namespace {
QLabel *MakeLabel(QWidget *parent, const char *name, const QString &caption, const QRect &place) {
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    return label;
}

QPushButton *MakeButton(QWidget *parent, const char *name, const QString &caption,
                        const QRect &place) {
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    button->setAutoDefault(false); // Enter reaches "确定" through the boxes' handler
    return button;
}
} // namespace

void TOperatorDialog::CreateDesign() {
    setWindowTitle(QStringLiteral("新增操作员"));
    SetDesignBounds(245, 170, 330, 220);
    setFixedSize(size()); // a dialog is not resized
    setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));
    QWidget *client = Client();

    Label1 = MakeLabel(client, "Label1", QStringLiteral("编号"), QRect(24, 24, 72, 21));
    Edit1 = new QLineEdit(client);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(100, 20, 197, 25);
    Label2 = MakeLabel(client, "Label2", QStringLiteral("姓名"), QRect(24, 60, 72, 21));
    Edit2 = new QLineEdit(client);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setGeometry(100, 56, 197, 25);
    Label3 = MakeLabel(client, "Label3", QStringLiteral("身份"), QRect(24, 96, 72, 21));
    ComboBox1 = new QComboBox(client);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(100, 92, 197, 25);
    Button1 = MakeButton(client, "Button1", QStringLiteral("确定"), QRect(72, 144, 75, 25));
    Button2 = MakeButton(client, "Button2", QStringLiteral("取消"), QRect(176, 144, 75, 25));

    // No length limit of the toolkit's, which would cut a long text without a word: the
    // book refuses what does not fit its column.
    for (QLineEdit *box : {Edit1, Edit2})
        box->setMaxLength(std::numeric_limits<int>::max());
    Label1->setBuddy(Edit1);
    Label2->setBuddy(Edit2);
    Label3->setBuddy(ComboBox1);
    Edit1->setAccessibleName(Label1->text());
    Edit2->setAccessibleName(Label2->text());
    ComboBox1->setAccessibleName(Label3->text());

    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, ComboBox1);
    setTabOrder(ComboBox1, Button1);
    setTabOrder(Button1, Button2);

    // Enter in a box presses "确定", Esc presses "取消".
    for (QWidget *box : std::initializer_list<QWidget *>{Edit1, Edit2, ComboBox1}) {
        SetOnKeyDown(box, [this](QObject *, Word &key, TShiftState) {
            if (key == VK_RETURN || key == VK_ESCAPE) {
                QPushButton *button = key == VK_RETURN ? Button1 : Button2;
                key = 0;
                button->click();
            }
        });
    }
    connect(Button1, &QPushButton::clicked, this,
            [this] { Application->Guard([this] { Button1Click(Button1); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { EndModal(TModalResult::mrCancel); });
}
