// The login window's design: its controls, places, colours and fonts, and the binding of
// its handlers.
#include "Unit1.h"

#include "Application.h"
#include "Look.h"
#include "Table.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <limits>
#include <utility>

namespace {

QLabel *MakeLabel(QWidget *parent, const QString &caption, const QRect &place) {
    auto *label = new QLabel(caption, parent);
    label->setGeometry(place);
    return label;
}

// A single-line box without the toolkit's default length limit.
QLineEdit *MakeEdit(QWidget *parent, const QRect &place) {
    auto *edit = new QLineEdit(parent);
    edit->setGeometry(place);
    edit->setMaxLength(std::numeric_limits<int>::max());
    return edit;
}

} // namespace

// The design's character sets only select the faces' glyphs, which the faces already do.
void TForm1::CreateDesign() {
    setWindowTitle(QStringLiteral("Form1"));
    SetDesignBounds(204, 128, 314, 247);
    SetColor(QColor(0, 128, 128)); // clTeal
    setFont(DesignFont(QStringLiteral("System"), 11, true));
    QWidget *client = Client();

    // Members in design order; the controls inside Panel1 take its font.
    Panel1 = new QFrame(client);
    Panel1->setGeometry(48, 64, 209, 97);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(1);
    Panel1->setAutoFillBackground(true);
    QPalette panelPalette = Panel1->palette();
    panelPalette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    Panel1->setPalette(panelPalette);
    Panel1->setFont(DesignFont(QStringLiteral("宋体"), 21, true));

    Button1 = new QPushButton(QStringLiteral("退出"), client);
    Button1->setGeometry(192, 176, 75, 25);
    // Enter and Esc in the boxes must never press it.
    Button1->setAutoDefault(false);
    Button1->setDefault(false);

    Label1 = MakeLabel(Panel1, QStringLiteral("工号"), QRect(16, 24, 44, 21));
    Label2 = MakeLabel(Panel1, QStringLiteral("密码"), QRect(16, 56, 44, 21));
    Edit1 = MakeEdit(Panel1, QRect(64, 16, 121, 29));
    Edit2 = MakeEdit(Panel1, QRect(64, 48, 121, 29));
    Edit2->setEchoMode(QLineEdit::Password); // the application's style shows "*"
    // A screen reader names each box after the label in front of it.
    for (auto [label, edit] : {std::pair{Label1, Edit1}, std::pair{Label2, Edit2}}) {
        label->setBuddy(edit);
        edit->setAccessibleName(label->text());
    }

    Table1 = new TTable(QStringLiteral("Table1"), this);
    Table1->SetTableName(QStringLiteral("人员.db"));

    Label3 = MakeLabel(client, QStringLiteral("操作人员登录"), QRect(88, 24, 126, 20));
    Label3->setFont(DesignFont(QStringLiteral("宋体"), 20, true));

    Panel1->setObjectName(QStringLiteral("Panel1"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Label3->setObjectName(QStringLiteral("Label3"));

    // Job-number box, password box, "退出", and round again; the panel takes no focus.
    Panel1->setFocusPolicy(Qt::NoFocus);
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Button1);
    Edit1->setFocus();

    OnActivate = [this](QObject *sender) { FormActivate(sender); };
    SetOnKeyDown(Edit1, [this](QObject *sender, Word &key, TShiftState shift) {
        Edit1KeyDown(sender, key, shift);
    });
    SetOnKeyDown(Edit2, [this](QObject *sender, Word &key, TShiftState shift) {
        Edit2KeyDown(sender, key, shift);
    });
    connect(Button1, &QPushButton::clicked, this,
            [this] { Application->Guard([this] { Button1Click(Button1); }); });
    // A push button that is not the default one ignores Enter; this one takes Enter like
    // Space while it has the focus.
    SetOnKeyDown(Button1, [this](QObject *, Word &key, TShiftState) {
        if (key == VK_RETURN) {
            key = 0;
            Button1->click();
        }
    });
}
