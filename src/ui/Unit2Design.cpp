// The main window's design: the client area, the status bar, the table object, and the
// binding of its handlers (the menu tree is in MainMenu.cpp).
#include "Unit2.h"

#include "Application.h"
#include "Look.h"
#include "StatusPanels.h"
#include "Table.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>

void TForm2::CreateDesign() {
    setWindowTitle(QStringLiteral("Form2"));
    SetDesignBounds(193, 171, 544, 375);
    WindowState = TWindowState::wsMaximized;
    setFont(DesignFont(QStringLiteral("MS Sans Serif"), 11));

    ClientArea = new QMdiArea(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    ClientArea->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ClientArea->setLineWidth(2);
    ClientArea->setBackground(QColor(166, 202, 240)); // clSkyBlue
    setCentralWidget(ClientArea);

    CreateMainMenu();
    CreateStatusBar();

    Table1 = new TTable(QStringLiteral("Table1"), this);

    OnActivate = [this](QObject *sender) { FormActivate(sender); };
    OnClose = [this](QObject *sender, TCloseAction &action) { FormClose(sender, action); };
    connect(N3, &QAction::triggered, this, [this] { Application->Guard([this] { N3Click(N3); }); });
    connect(N5, &QAction::triggered, this, [this] { Application->Guard([this] { N5Click(N5); }); });
    connect(N13, &QAction::triggered, this,
            [this] { Application->Guard([this] { N13Click(N13); }); });
    connect(N50, &QAction::triggered, this,
            [this] { Application->Guard([this] { N13Click(N50); }); });
    connect(N15, &QAction::triggered, this,
            [this] { Application->Guard([this] { N15Click(N15); }); });
    connect(N19, &QAction::triggered, this,
            [this] { Application->Guard([this] { N19Click(N19); }); });
    connect(N8, &QAction::triggered, this, [this] { Application->Guard([this] { N8Click(N8); }); });
    connect(N6, &QAction::triggered, this, [this] { Application->Guard([this] { N6Click(N6); }); });
    connect(N1, &QAction::triggered, this, [this] { Application->Guard([this] { N1Click(N1); }); });
    connect(N25, &QAction::triggered, this,
            [this] { Application->Guard([this] { N25Click(N25); }); });
}

void TForm2::CreateStatusBar() {
    StatusBar1 = new TStatusBar({{QStringLiteral("sys"), 150, Qt::AlignLeft},
                                 {QStringLiteral("time"), 150, Qt::AlignHCenter},
                                 {QStringLiteral("user"), 300, Qt::AlignLeft},
                                 {QStringLiteral("user_"), 50, Qt::AlignLeft}},
                                19, this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    // The system's status-bar font: the application's face at the usual 9 pt.
    QFont statusFont = QApplication::font();
    statusFont.setPixelSize(12);
    StatusBar1->setFont(statusFont);
    setStatusBar(StatusBar1);
}
