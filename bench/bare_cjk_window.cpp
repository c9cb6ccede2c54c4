// The floor for a Qt Widgets program that shows Chinese text: one window with one label
// in each of the two Simplified-Chinese faces the program uses. Measured beside the bare
// window to show what the text alone costs.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare-cjk"));
    window.resize(314, 247);
    auto *layout = new QVBoxLayout(&window);
    for (const char *family : {"Noto Serif CJK SC", "Noto Sans CJK SC"}) {
        auto *label = new QLabel(QStringLiteral("操作人员登录"), &window);
        label->setFont(QFont(QString::fromLatin1(family), 16, QFont::Bold));
        layout->addWidget(label);
    }
    window.show();
    return app.exec();
}
