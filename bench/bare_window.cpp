// The floor for any Qt Widgets program on this machine: one plain window, nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(314, 247);
    window.show();
    return app.exec();
}
